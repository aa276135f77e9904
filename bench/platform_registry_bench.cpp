// The registry in a machine hive of 10,000 keys, each with a path value:
//  - setting one value (the whole hive written atomically under the lock)
//    against one atomic write of a file of the hive's size;
//  - querying one value of the unchanged hive against one stat of its file
//    (nothing is parsed again while the file stays the same).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform_ui_ratio.h"
#include "registry_hive_file.h"

namespace {

namespace stdfs = std::filesystem;
using namespace plat;

constexpr int kKeys = 10000;
std::string g_hiveFile;
std::string g_hiveBytes;

// Writes the hive file directly: 10,000 keys made one call at a time would
// each rewrite the growing file.
void MakeHive() {
    reg::HiveKey root;
    bool added = false;
    reg::HiveKey& bench = root.AddSubkey(u"SOFTWARE", &added).AddSubkey(u"Bench", &added);
    for (int i = 0; i < kKeys; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Component%05d", i);
        reg::HiveKey& key = bench.AddSubkey(Utf8ToUtf16(name), &added);
        const std::u16string path =
            Utf8ToUtf16(std::string("C:\\Program Files\\Vextora\\system\\") + name + ".dll");
        key.SetValue(u"", REG_EXPAND_SZ,
                     std::string(reinterpret_cast<const char*>(path.data()), path.size() * 2));
    }
    g_hiveBytes = reg::EncodeHive(root);
    g_hiveFile = NativeSystemRoot() + "/Windows/system32/config/machine.hive";
    stdfs::create_directories(stdfs::path(g_hiveFile).parent_path());
    plat::fs::WriteNativeFileAtomic(g_hiveFile, g_hiveBytes, 0644);
}

HKey OpenBenchKey() {
    HKey key;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Bench\\Component05000", KEY_ALL_ACCESS, &key);
    return key;
}

void BM_SetValue(benchmark::State& state) {
    const HKey key = OpenBenchKey();
    uint32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        if (RegSetValueExA(key, "Counter", REG_DWORD, &counter, sizeof(counter)) != ERROR_SUCCESS) {
            state.SkipWithError("set failed");
            break;
        }
    }
    RegCloseKey(key);
}
BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);

void BM_AtomicWriteOfTheHiveSize(benchmark::State& state) {
    const std::string file = stdfs::path(g_hiveFile).parent_path() / "baseline.bin";
    for (auto _ : state) {
        if (!plat::fs::WriteFileAtomic(file, g_hiveBytes)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_AtomicWriteOfTheHiveSize)->Unit(benchmark::kMicrosecond);

void BM_QueryUnchanged(benchmark::State& state) {
    const HKey key = OpenBenchKey();
    char data[256];
    for (auto _ : state) {
        uint32_t size = sizeof(data);
        if (RegQueryValueExA(key, "", nullptr, data, &size) != ERROR_SUCCESS) {
            state.SkipWithError("query failed");
            break;
        }
        benchmark::DoNotOptimize(data);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_QueryUnchanged);

void BM_StatOfTheHiveFile(benchmark::State& state) {
    struct stat st {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat(g_hiveFile.c_str(), &st));
    }
}
BENCHMARK(BM_StatOfTheHiveFile);

}  // namespace

int main(int argc, char** argv) {
    // A root of its own, so no user hive is touched.
    char root[] = "/tmp/vxt-registry-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        return 1;
    }
    setenv("VXT_ROOT", root, 1);
    MakeHive();
    std::printf("hive: %d keys, %zu bytes\n", kKeys, g_hiveBytes.size());
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter({{"BM_SetValue", "BM_AtomicWriteOfTheHiveSize"},
                                      {"BM_QueryUnchanged", "BM_StatOfTheHiveFile"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    stdfs::remove_all(root, ec);
    return 0;
}

// The extraction commands over arbitrary page text. The input is a pattern,
// a start text and the page, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "callback_builders.h"
#include "list_builders.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "text_ops.h"
#include "youku_commands.h"

// Calls wrapped in guarded may throw PatternError, and only that type is caught; the bare calls
// get no such shield, so any exception they raise ends the run and is reported.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace linkprobe;
    // The shared resolver state is reset first so one input's leftovers cannot reach the next run.
    State() = ResolverState{};
    const std::string input(reinterpret_cast<const char*>(data), size);
    // For "a\0b\0c", first is 1 and second is 3, giving pattern "a", start "b" and page "c". With
    // no NUL, pattern and page are both the whole input and start is empty. With one NUL, start
    // runs to the end because npos minus first is still huge, and page is the whole input.
    const size_t first = input.find('\0');
    const size_t second =
        first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string pattern = input.substr(0, first);
    const std::string start =
        first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string page = second == std::string::npos ? input : input.substr(second + 1);

    auto guarded = [](auto&& fn) {
        try {
            fn();
        } catch (const PatternError&) {
        }
    };
    guarded([&] { SubString(page, pattern); });
    guarded([&] { SubStringMulPattern(page, pattern); });
    guarded([&] { MultiSubstring(page, start, pattern); });
    guarded([&] { Format(pattern, page); });
    ReplaceNoCase(page, start, pattern);
    ResetOrder(page);
    SplitStr(page, start);
    GetResultForTudou(page);
    GetResultForM1905(page);
    GetResultForVEMK2(page);
    guarded([&] { GetResultForFunshion(page); });
    // Both Youku key readers get the same fixed list of format names, split on '@'.
    GetFiledForYouku(page, "flv@mp4@hd2@flvhd");
    GetKeysForYouku(page, "flv@mp4@hd2@flvhd");
    GenRealUrlForYouku(pattern, start, page);
    guarded([&] { GetResultForYouku(page); });
    guarded([&] { GenFileidForYouku(page, start); });
    guarded([&] { GetResultForSohu(page); });
    return 0;
}

// The stand-in bus library (deroz.dll beside the test program), loaded the
// way the control loads it, with its test exports: counters, injected
// allocation failures, a wait for its delivery thread, block sizes.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "bus_standin/deroz_standin.h"
#include "mlsv/bus/message_bus.h"
#include "platform/library.h"

class StandinBusAccess {
public:
    // The default path is deroz.dll in the folder of the running executable, so the test program
    // finds it whatever its working directory.
    StandinBusAccess() : StandinBusAccess(ProgramFolder() + "/deroz.dll") {}
    explicit StandinBusAccess(const std::string& path) {
        m_library = plat::LoadLibrary(path);
        // When loading fails, every pointer stays null. Ok() then reports false, while Counters,
        // FailAllocations, WaitIdle and BlockSize call through their pointers without checking, so
        // callers test Ok() first.
        if (m_library == nullptr) {
            return;
        }
        auto get =
            reinterpret_cast<DllGetOrvObjectFunc>(plat::GetProcAddress(m_library, BUS_EXPORT_NAME));
        m_counters = reinterpret_cast<DerozStandinGetCountersFunc>(
            plat::GetProcAddress(m_library, DEROZ_STANDIN_GET_COUNTERS));
        m_fail = reinterpret_cast<DerozStandinFailAllocationsFunc>(
            plat::GetProcAddress(m_library, DEROZ_STANDIN_FAIL_ALLOCATIONS));
        m_waitIdle = reinterpret_cast<DerozStandinWaitIdleFunc>(
            plat::GetProcAddress(m_library, DEROZ_STANDIN_WAIT_IDLE));
        m_blockSize = reinterpret_cast<DerozStandinBlockSizeFunc>(
            plat::GetProcAddress(m_library, DEROZ_STANDIN_BLOCK_SIZE));
        void* bus = nullptr;
        // The bus is asked for only when the export was found; otherwise m_bus stays null, which
        // Ok() reports.
        if (get != nullptr) {
            get(BUS_OBJECT_MESSAGE_BUS, &bus);
        }
        m_bus = static_cast<IMessageBus*>(bus);
    }
    // Freeing the library unloads the code behind m_bus and every fetched function pointer, so
    // nothing taken from this object may be used after it is destroyed.
    ~StandinBusAccess() {
        if (m_library != nullptr) {
            plat::FreeLibrary(m_library);
        }
    }
    StandinBusAccess(const StandinBusAccess&) = delete;
    StandinBusAccess& operator=(const StandinBusAccess&) = delete;

    bool Ok() const {
        return m_bus != nullptr && m_counters != nullptr && m_fail != nullptr &&
               m_waitIdle != nullptr && m_blockSize != nullptr;
    }
    IMessageBus* Bus() const { return m_bus; }
    DerozStandinCounters Counters() const {
        // The counters start at zero before the export fills them.
        DerozStandinCounters counters{};
        m_counters(&counters);
        return counters;
    }
    void FailAllocations(int32_t count) const { m_fail(count); }
    void WaitIdle() const { m_waitIdle(); }
    uint32_t BlockSize(const void* block) const { return m_blockSize(block); }
    DerozStandinBlockSizeFunc BlockSizeFunction() const { return m_blockSize; }

    static std::string ProgramFolder() {
        std::vector<char> path(4096);
        // readlink writes no terminator, so the string is built from the returned length n. On
        // failure n is -1, exe is empty, find_last_of gives npos, and substr(0, npos) yields an
        // empty folder, so the default path becomes "/deroz.dll".
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
        const std::string exe(path.data(), n > 0 ? static_cast<size_t>(n) : 0);
        return exe.substr(0, exe.find_last_of('/'));
    }

private:
    plat::LibraryHandle m_library = nullptr;
    IMessageBus* m_bus = nullptr;
    DerozStandinGetCountersFunc m_counters = nullptr;
    DerozStandinFailAllocationsFunc m_fail = nullptr;
    DerozStandinWaitIdleFunc m_waitIdle = nullptr;
    DerozStandinBlockSizeFunc m_blockSize = nullptr;
};

/*
 * Provides a process-wide random number generator guarded by one mutex. Srand seeds a linear
 * congruential state and Rand steps it. When SetRandomSource has installed a function, Rand folds
 * that function's results into 0..kRandMax instead of using the state.
 */
#include "platform/random.h"

#include <mutex>

namespace plat {
namespace {

std::mutex g_randomMutex;
uint32_t g_state = 1;
std::function<int()> g_source;

}  // namespace

void Srand(uint32_t seed) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    g_state = seed;
}

int Rand() {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    if (g_source) {
        const int value = g_source() % (kRandMax + 1);
        // A negative remainder is moved up by kRandMax + 1. For example, with a kRandMax of 32767,
        // -5 becomes 32763.
        return value < 0 ? value + kRandMax + 1 : value;
    }
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & kRandMax);
}

void SetRandomSource(std::function<int()> source) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    g_source = std::move(source);
}

}  // namespace plat

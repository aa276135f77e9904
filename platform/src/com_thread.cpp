/*
 * Counts initializations per thread: the first call on a thread returns S_OK, later ones S_FALSE,
 * and the count never goes below zero.
 */
#include "platform/com_thread.h"

namespace plat {
namespace {

thread_local int t_starts = 0;

}  // namespace

HResult CoInitialize() {
    return t_starts++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_starts > 0) {
        --t_starts;
    }
}

bool IsComInitialized() {
    return t_starts > 0;
}

}  // namespace plat

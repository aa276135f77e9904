// What a player library does when it is loaded into a process and
// unloaded; linked into each build (not into the tests' programs).
#include "deck_module.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
    DeckModuleLoad();
}

__attribute__((destructor)) void OnLibraryUnload() {
    DeckModuleUnload();
}

}  // namespace

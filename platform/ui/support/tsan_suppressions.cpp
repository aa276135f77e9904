// Under ThreadSanitizer only: pango hands font matching to a helper thread
// of its own and synchronises with glib's futex locks, which the sanitizer
// cannot see; its reports inside those libraries are not ours. The sanitizer
// reads this hook from the program itself, so every program that links the
// window system links this file's object in (an interface link item of vxt_ui).
// Also the loader's freeing of a finished thread's block of thread-local
// variables of a library loaded at run time (a control module): the
// sanitizer does not see the loader's own ordering of it.
#if defined(__SANITIZE_THREAD__)
#define VXT_UI_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VXT_UI_TSAN 1
#endif
#endif

#ifdef VXT_UI_TSAN
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libpangocairo-1.0.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libharfbuzz.so\n"
           "race:libcairo.so\n"
           "race:_dl_deallocate_tls\n";
}
#endif

// A library that loads but has no DllGetOrvObject.
extern "C" __attribute__((visibility("default"))) int NoBusHere() {
    return 0;
}

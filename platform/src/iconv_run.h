// The iconv loop shared by the code-page converters (codepage.cpp and
// multibyte.cpp): descriptors cached per thread, and one pass over an input
// that hands every sequence the converter cannot take to the caller.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace plat::iconv_run {

inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// This thread's descriptor from `from` to `to`, reset to its initial state;
// kNoConverter when iconv has no such converter.
iconv_t Converter(const std::string& to, const std::string& from);

// Runs `cd` over `input`, appending to `out`. On a sequence it cannot take
// (or a cut one at the end), `onBad(offset)` appends a replacement to `out`
// and returns how many input bytes to skip.
template <typename OnBad>
void Run(iconv_t cd, std::string_view input, std::string& out, OnBad onBad) {
    char buffer[4096];
    size_t pos = 0;
    while (pos < input.size()) {
        char* in = const_cast<char*>(input.data() + pos);
        size_t inLeft = input.size() - pos;
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        pos = static_cast<size_t>(in - input.data());
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) {
            continue;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        pos += onBad(pos);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // shift sequences back to the initial state
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
}

}  // namespace plat::iconv_run

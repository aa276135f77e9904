// The media readers take paths, so the fuzz targets hand them their input
// as a file of this process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline const std::string& WriteFuzzFile(const char* tag, const uint8_t* data, size_t size) {
    static std::string path;
    path = "/tmp/vxt-fuzz-" + std::string(tag) + "-" + std::to_string(getpid());
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

/*
 * Keeps a per-thread map of iconv descriptors keyed by target and source encoding. Each descriptor
 * is opened on its first request and closed when the thread ends. Every hand-out resets the
 * descriptor's shift state. Because each thread has its own cache, no descriptor is shared between
 * threads and no lock is needed.
 */
#include "iconv_run.h"

#include <map>
#include <utility>

namespace plat::iconv_run {
namespace {

// iconv descriptors are costly to open; each thread keeps the ones it used.
class ConverterCache {
public:
    ~ConverterCache() {
        for (auto& entry : converters_) {
            if (entry.second != kNoConverter) {
                iconv_close(entry.second);
            }
        }
    }

    iconv_t Get(const std::string& to, const std::string& from) {
        auto key = std::make_pair(to, from);
        auto it = converters_.find(key);
        if (it == converters_.end()) {
            // A failed iconv_open is cached too, as kNoConverter, so it is not tried again, and
            // the destructor skips it.
            it = converters_.emplace(std::move(key), iconv_open(to.c_str(), from.c_str())).first;
        }
        if (it->second != kNoConverter) {
            // Clears any shift state left by the previous user of this descriptor.
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        }
        return it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> converters_;
};

}  // namespace

iconv_t Converter(const std::string& to, const std::string& from) {
    thread_local ConverterCache cache;
    return cache.Get(to, from);
}

}  // namespace plat::iconv_run

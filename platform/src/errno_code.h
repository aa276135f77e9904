// An errno value as the std::error_code the layer's internal calls report.
#pragma once

#include <system_error>

namespace plat::detail {

inline std::error_code Errno(int value) {
    return {value, std::generic_category()};
}

// Sets `error` to the errno `value` and answers false, for one-line failures.
inline bool Fail(std::error_code& error, int value) {
    error = Errno(value);
    return false;
}

}  // namespace plat::detail

// Which clicked addresses the link opener may open, and in what form: an
// address with the http:// or https:// scheme (any case) as it stands, and
// a host name without a scheme ("www.example.com/promo", as movies often
// carry) as an http:// address. Anything else (a local path, a program,
// another scheme) is refused, so no program is ever asked to open it.
#pragma once

#include <string>

namespace glintcast {

// The address to open for `address`, or empty when it is refused.
std::string WebAddressToOpen(const char* address);

}  // namespace glintcast

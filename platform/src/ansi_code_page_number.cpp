/*
 * Turns the ANSI code page's name into its number. A name equal to "UTF-8" or "UTF8" in any case
 * gives 65001; any other gives its trailing one to five digits, so "CP936" gives 936. A name
 * without trailing digits, or with more than five, gives 0.
 */
#include "platform/ansi_code_page_number.h"

#include <cctype>
#include <string>

#include "platform/codepage.h"

namespace plat {
namespace {

unsigned NumberOfName(const std::string& name) {
    std::string upper;
    for (const char c : name) {
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (upper == "UTF-8" || upper == "UTF8") {
        return 65001;
    }
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1])) != 0) {
        --digits;
    }
    const std::string number = upper.substr(digits);
    if (number.empty() || number.size() > 5) {
        return 0;
    }
    return static_cast<unsigned>(std::stoul(number));
}

}  // namespace

// Worked out once, on the first call, and kept for the rest of the process.
unsigned GetACP() {
    static const unsigned number = NumberOfName(AnsiCodePage());
    return number;
}

}  // namespace plat

/*
 * Turns a byte count into text with two decimals, in the largest of GB, MB or KB that the count
 * reaches, or else in bytes.
 */
#include "mls/widgets/file_size.h"

using plat::fw::CString;

CString FormatFileSize(int64_t bytes) {
    struct Unit {
        int64_t divisor;
        const char16_t* format;
    };
    static constexpr Unit kUnits[] = {
        {int64_t{1} << 30, u"%2.2fGB"},
        {int64_t{1} << 20, u"%2.2fMB"},
        {int64_t{1} << 10, u"%2.2fKB"},
    };
    CString text;
    for (const Unit& unit : kUnits) {
        // Integer division is nonzero once the count reaches the divisor, so 1536 / 1024 = 1 picks
        // KB and prints 1.50KB, while 1000 falls through to bytes.
        if (bytes / unit.divisor != 0) {
            text.Format(unit.format,
                        static_cast<double>(bytes) / static_cast<double>(unit.divisor));
            return text;
        }
    }
    text.Format(u"%2.2fByte", static_cast<double>(bytes));
    return text;
}

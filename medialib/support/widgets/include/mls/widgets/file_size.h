// FormatFileSize: the byte-count text of the hover tip and the media tree.
#pragma once

#include <cstdint>

#include "platform/framework/fw_string.h"

// The count in the first unit of GB (2^30), MB (2^20), KB (2^10) whose
// integer quotient is not 0, with two decimals ("1.50KB"); a count below
// 1 KB in bytes ("0.00Byte"). Negative counts follow the same rule by their
// magnitude ("-2.00KB").
plat::fw::CString FormatFileSize(int64_t bytes);

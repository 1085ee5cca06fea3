// The number texts that several screens write.
#pragma once

#include <string>

namespace kv {

// A number that goes into a file name or a stage label: one upper-case hexadecimal digit.
inline std::string hex_digit(int n) { return std::string(1, "0123456789ABCDEF"[n & 15]); }

// Decimal digits after one leading blank (" 123").
inline std::string with_blank(int n) { return " " + std::to_string(n); }

// A score or bonus held in hundreds, as shown: " 123" followed by "00".
inline std::string score_text(int hundreds) { return with_blank(hundreds) + "00"; }

// "STAGE  1" for stage index 0.
inline std::string stage_label(int stage_index) { return "STAGE  " + hex_digit(stage_index + 1); }

}  // namespace kv

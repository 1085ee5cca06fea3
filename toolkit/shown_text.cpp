#include "toolkit/shown_text.h"

#include <cstdio>

namespace tk {

namespace {

// The length of the valid UTF-8 character at the start of `s`, or 0 when it is none (a stray byte, a
// cut sequence, an overlong form, a surrogate, a code past U+10FFFF).
std::size_t utf8_length(std::string_view s, char32_t& code) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    code = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, code = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, code = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, code = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

bool acts_rather_than_shows(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

}  // namespace

std::string shown_text(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t shown = 0;  // characters in `out`
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t code = 0;
    std::size_t n = utf8_length(text.substr(pos), code);
    const bool escaped = n == 0 || acts_rather_than_shows(code);
    if (n == 0) n = 1;
    const std::size_t width = escaped ? 4 * n : 1;
    if (shown + width > max_chars) {
      out += "...";
      return out;
    }
    if (escaped) {
      for (std::size_t i = 0; i < n; ++i) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[pos + i]));
        out += hex;
      }
    } else {
      out.append(text.substr(pos, n));
    }
    shown += width;
    pos += n;
  }
  return out;
}

}  // namespace tk

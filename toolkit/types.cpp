#include "toolkit/types.h"

#include <iterator>

namespace tk {

namespace {
// The classic Windows scheme, indexed by system colour number (COLOR_SCROLLBAR = 0 ...), as 0xRRGGBB.
constexpr std::uint32_t kSystemColors[] = {
    0xC0C0C0,  // 0 scroll bar
    0x008080,  // 1 desktop
    0x000080,  // 2 active caption
    0x808080,  // 3 inactive caption
    0xC0C0C0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x000000,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0xFFFFFF,  // 9 caption text
    0xC0C0C0,  // 10 active border
    0xC0C0C0,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x000080,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xC0C0C0,  // 15 button face
    0x808080,  // 16 button shadow
    0x808080,  // 17 grey text
    0x000000,  // 18 button text
    0xC0C0C0,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x000000,  // 21 3D dark shadow
    0xC0C0C0,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
};
}  // namespace

std::uint32_t to_rgb(Color c) {
  if ((c & 0x80000000u) != 0) {
    const std::uint32_t index = c & 0xFFu;
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0xC0C0C0;
  }
  const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

}  // namespace tk

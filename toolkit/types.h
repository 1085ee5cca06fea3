// Units, colours, fonts and small enums shared by every control.
#pragma once

#include <cstdint>
#include <string>

namespace tk {

// Layouts speak twips; the screen speaks pixels.
constexpr int kTwipsPerPixel = 15;

// Floor division, so that a light placed at -240 twips lands on -16 px.
constexpr int to_px(int twips) {
  return twips >= 0 ? twips / kTwipsPerPixel : -((-twips + kTwipsPerPixel - 1) / kTwipsPerPixel);
}
constexpr int to_twips(int px) { return px * kTwipsPerPixel; }

// A colour as the layouts write it: 0x00BBGGRR, or 0x800000nn for system colour nn.
using Color = std::uint32_t;

namespace syscolor {
constexpr Color kWindow = 0x80000005;
constexpr Color kWindowFrame = 0x80000006;
constexpr Color kWindowText = 0x80000008;
constexpr Color kCaptionText = 0x80000009;
constexpr Color kActiveBorder = 0x8000000A;
constexpr Color kHighlight = 0x8000000D;
constexpr Color kHighlightText = 0x8000000E;
constexpr Color kBtnFace = 0x8000000F;
constexpr Color kBtnShadow = 0x80000010;
constexpr Color kBtnText = 0x80000012;
}  // namespace syscolor

// 0xRRGGBB of a layout colour, system colours resolved to the classic defaults.
std::uint32_t to_rgb(Color c);

struct Font {
  std::string name = "ＭＳ Ｐゴシック";
  double points = 9;
  bool bold = false;
  bool italic = false;
};

// Point sizes are taken at 96 dpi so layouts do not move with the screen.
constexpr int font_pixels(double points) { return static_cast<int>(points * 4.0 / 3.0 + 0.5); }

enum class Align { Left, Right, Center };

// Raster operations of a blit.
enum class Rop { SrcCopy, SrcAnd, SrcPaint };

}  // namespace tk

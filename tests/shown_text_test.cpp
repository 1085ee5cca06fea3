// Text from outside, made safe to show: what acts on a terminal or a box is escaped, markup stays literal.
#include "toolkit/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownText, EscapesWhatActsAndKeepsWhatShows) {
  // Control bytes, DEL, C1 controls, bidi and zero-width marks and broken UTF-8 become \xNN; the rest,
  // markup and non-ASCII letters included, is kept byte for byte.
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "ranking.txt line 2", "ranking.txt line 2"},
      {"markup", "<img src=/dev/zero><h1>big</h1>&amp;", "<img src=/dev/zero><h1>big</h1>&amp;"},
      {"terminal escape", "\x1B[2J\x1B]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},
      {"line ends and tab", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
      {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
      {"UTF-8 letters", "café ゲーム", "café ゲーム"},
      {"C1 control (U+009B)", "x\xC2\x9By", "x\\xC2\\x9By"},
      {"right-to-left override (U+202E)", "abc\xE2\x80\xAEgpj", "abc\\xE2\\x80\\xAEgpj"},
      {"zero-width space (U+200B)", "a\xE2\x80\x8B", "a\\xE2\\x80\\x8B"},
      {"Latin-1 byte", "caf\xE9", "caf\\xE9"},
      {"Shift-JIS bytes", "\x83\x51\x81\x5B", "\\x83Q\\x81["},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"cut sequence at the end", "ok\xE3\x82", "ok\\xE3\\x82"},
      {"backslash stays", "a\\x41", "a\\x41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tk::shown_text(c.in), c.out);
    EXPECT_EQ(tk::shown_text(c.out), c.out) << "shown text passes through unchanged";
  }
}

TEST(ShownText, LongTextIsCutWithAnEllipsis) {
  // The limit counts characters as shown (an escape is four), and never splits a character or an escape.
  EXPECT_EQ(tk::shown_text(std::string(60, 'x'), 60), std::string(60, 'x'));
  EXPECT_EQ(tk::shown_text(std::string(61, 'x'), 60), std::string(60, 'x') + "...");
  EXPECT_EQ(tk::shown_text(std::string(5000, '\x01'), 60), [] {
    std::string s;
    for (int i = 0; i < 15; ++i) s += "\\x01";
    return s + "...";
  }());
  EXPECT_EQ(tk::shown_text(std::string(58, 'x') + "\x1B" + "y", 60), std::string(58, 'x') + "...");
  std::string kana;
  for (int i = 0; i < 70; ++i) kana += "ゲ";
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "ゲ";
  EXPECT_EQ(tk::shown_text(kana, 60), sixty + "...");
}

}  // namespace

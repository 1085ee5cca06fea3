// The toolkit's menus (the disabled-menu rule, shortcuts, check marks), key mapping and the keys a window
// receives.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QString>
#include <QTest>
#include <QWindow>
#include <ios>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit_widgets.h"
#include "toolkit/keys.h"

namespace {

using namespace widgets_test;

// The fixture builds a small menu tree in a main window and records where input ends up: item
// clicks go to clicks, and key presses that no item takes go to keys. Tests feed it through
// press_key, through Qt key events or by triggering the QActions, then compare both records. A
// press lands in one record or the other, so an entry in keys also shows that the shortcut was
// refused. Parents are created before their children, because an item is created into an existing
// window or item.
struct Menus : Widgets {
  tk::MenuItem option, level, easy, sep, quit;
  std::vector<std::string> clicks;
  std::vector<std::pair<int, int>> keys;

  void SetUp() override {
    make_window(40, 40, kWhite, tk::WindowStyle::Main);
    option.create_top(win, "オプション(&O)");
    level.create(option, "ゲームレベル(&L)");
    // The virtual code of a letter is kA plus its place in the alphabet, so kA + 4 is E (69). The
    // true adds Ctrl to the shortcut.
    easy.create(level, "やさしい／EASY(&E)", {tk::vk::kA + 4, true});
    sep.create(option, "-");
    quit.create(option, "ゲームの終了(&Q)", {tk::vk::kA + 16, true});
    easy.on_click = [this] { clicks.push_back("easy"); };
    quit.on_click = [this] { clicks.push_back("quit"); };
    // The separator gets a handler so that a wrongly delivered click would leave a trace.
    sep.on_click = [this] { clicks.push_back("sep"); };
    win.key_preview = true;
    win.on_key_down = [this](int vk, int shift) { keys.emplace_back(vk, shift); };
  }

  QAction* action(const QString& caption) {
    // Captions are matched by prefix, since the action's text can go on with a tab and the
    // shortcut. The result is null if nothing matches.
    for (QAction* a : win.top_widget()->findChildren<QAction*>()) {
      if (a->text().startsWith(caption)) return a;
    }
    return nullptr;
  }
};

TEST_F(Menus, ADisabledTopMenuBlocksItsItemsShortcutsAndClicks) {
  option.set_enabled(false);
  EXPECT_FALSE(easy.available());
  EXPECT_FALSE(easy.click());
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  EXPECT_TRUE(clicks.empty());
  // The blocked shortcut reaches the key handler as the letter with its Ctrl bit.
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{tk::vk::kA + 4, tk::kCtrlMask}}));
  // The mouse cannot choose it either: Qt's trigger() fires, the toolkit refuses.
  action("やさしい")->trigger();
  EXPECT_TRUE(clicks.empty());

  option.set_enabled(true);
  // The refused press above left an entry in keys, which would hide whether the next press is
  // passed on.
  keys.clear();
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy"}));
  EXPECT_TRUE(keys.empty());
  action("やさしい")->trigger();
  EXPECT_TRUE(easy.click());
  // Three routes give one click each: the shortcut, the native action and click().
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy", "easy", "easy"}));
}

TEST_F(Menus, ADisabledItemOrSubmenuPassesItsShortcutOn) {
  level.set_enabled(false);
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  // The quit item sits beside the disabled submenu, not under it, so its shortcut still works.
  win.press_key({tk::vk::kA + 16, tk::kCtrlMask});
  EXPECT_EQ(clicks, (std::vector<std::string>{"quit"}));
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{tk::vk::kA + 4, tk::kCtrlMask}}));
  level.set_enabled(true);
  easy.set_enabled(false);
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  // One entry is left from the press under the disabled submenu, the other comes from the item's
  // own disabled state.
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_FALSE(action("やさしい")->isEnabled());
}

TEST_F(Menus, AShortcutNeedsExactlyItsModifiers) {
  win.press_key({tk::vk::kA + 4, 0});
  // An extra modifier spoils the match just as a missing one does.
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask | tk::kShiftMask});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(Menus, SeparatorsNeverAct) {
  EXPECT_TRUE(sep.separator());
  EXPECT_FALSE(sep.click());
  // The separator was created without a shortcut, and an empty key press must not be taken as a
  // match for it.
  win.press_key({0, 0});
  EXPECT_TRUE(clicks.empty());
  QAction* separator = nullptr;
  for (QAction* a : win.top_widget()->findChildren<QAction*>()) {
    if (a->isSeparator()) separator = a;
  }
  ASSERT_NE(separator, nullptr);
  separator->trigger();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(Menus, NativeMenusShowCaptionsShortcutsAndStatesButOwnNoShortcut) {
  auto* bar = win.top_widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "オプション(&O)");
  // An item that got children became a submenu.
  QAction* header = action("ゲームレベル(&L)");
  ASSERT_NE(header, nullptr);
  ASSERT_NE(header->menu(), nullptr);
  EXPECT_EQ(header->menu()->actions().size(), 1);
  QAction* e = action("やさしい");
  EXPECT_EQ(e->text(), "やさしい／EASY(&E)\tCtrl+E");
  // The shortcut is only text in the caption. If the QAction owned it, Qt could act on the key
  // itself, apart from press_key.
  EXPECT_TRUE(e->shortcut().isEmpty());
  option.set_enabled(false);
  EXPECT_FALSE(bar->actions()[0]->isEnabled());
  EXPECT_FALSE(bar->actions()[0]->menu()->isEnabled());
}

TEST_F(Menus, OnlyTheGameChangesCheckMarks) {
  easy.set_checked(true);
  QAction* e = action("やさしい");
  EXPECT_TRUE(e->isChecked());
  e->trigger();  // Qt would toggle it off
  // Triggering a checkable QAction flips its mark, so the toolkit has to restore it, yet the click
  // must still be reported.
  EXPECT_TRUE(e->isChecked());
  EXPECT_TRUE(easy.checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy"}));
  easy.set_checked(false);
  EXPECT_FALSE(e->isChecked());
  e->trigger();
  EXPECT_FALSE(e->isChecked());
}

TEST_F(Menus, AnItemGoneLeavesItsMenu) {
  {
    tk::MenuItem extra;
    extra.create(option, "extra");
    EXPECT_NE(action("extra"), nullptr);
  }
  // The item was destroyed at the end of the block, and its action must go with it while its
  // siblings keep working.
  EXPECT_EQ(action("extra"), nullptr);
  win.press_key({tk::vk::kA + 16, tk::kCtrlMask});
  EXPECT_EQ(clicks, (std::vector<std::string>{"quit"}));
}

// ---- keys ----

TEST(Keys, QtKeysMapToVirtualKeyCodes) {
  // Lower-case letters give the same code as upper-case ones, both Enter keys give 13, and a key
  // without a mapping gives 0.
  const std::vector<std::pair<int, int>> cases = {
      {Qt::Key_A, 65},
      {Qt::Key_Z, 90},
      {'a', 65},
      {'z', 90},
      {Qt::Key_0, 48},
      {Qt::Key_9, 57},
      {Qt::Key_Left, 37},
      {Qt::Key_Up, 38},
      {Qt::Key_Right, 39},
      {Qt::Key_Down, 40},
      {Qt::Key_Return, 13},
      {Qt::Key_Enter, 13},
      {Qt::Key_Space, 32},
      {Qt::Key_Shift, 16},
      {Qt::Key_Control, 17},
      {Qt::Key_Alt, 18},
      {Qt::Key_Escape, 27},
      {Qt::Key_Backspace, 8},
      {Qt::Key_Tab, 9},
      {Qt::Key_PageUp, 33},
      {Qt::Key_PageDown, 34},
      {Qt::Key_End, 35},
      {Qt::Key_Home, 36},
      {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46},
      {Qt::Key_F1, 112},
      {Qt::Key_F12, 123},
      {Qt::Key_F24, 135},
      {Qt::Key_At, 0},
      {Qt::Key_unknown, 0},
      {Qt::Key_Exclam, 0},
  };
  for (const auto& [qt, vk] : cases) EXPECT_EQ(tk::vk_from_qt_key(qt), vk) << std::hex << qt;
}

TEST_F(Menus, KeysReachingTheNativeWindowGoThroughPressKey) {
  // The native window handle is needed below, and showing the window makes sure it exists.
  win.show();
  QWindow* handle = win.top_widget()->windowHandle();
  ASSERT_NE(handle, nullptr);
  QTest::keyClick(handle, Qt::Key_Z);
  QTest::keyClick(handle, Qt::Key_Left, Qt::ShiftModifier);
  // The Ctrl press itself is still recorded as 17. Only the E is taken, which is why the list
  // below has two entries of 17 before the single 69.
  QTest::keyClick(handle, Qt::Key_E, Qt::ControlModifier);  // the enabled item takes it
  option.set_enabled(false);
  QTest::keyClick(handle, Qt::Key_E, Qt::ControlModifier);  // now it goes to the key handler
  // Each auto-repeat is one more press.
  for (int i = 0; i < 3; ++i) {
    // The last argument marks the event as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(handle, &repeat);
  }
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy"}));
  // The modifier keys come as presses of their own, as on Windows.
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{90, 0},
                                                    {16, tk::kShiftMask},
                                                    {37, tk::kShiftMask},
                                                    {17, tk::kCtrlMask},
                                                    {17, tk::kCtrlMask},
                                                    {69, tk::kCtrlMask},
                                                    {39, 0},
                                                    {39, 0},
                                                    {39, 0}}));
}

}  // namespace

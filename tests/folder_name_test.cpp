// A program folder whose name is not UTF-8, as an archive unpacked on another system leaves it: every
// file beside the program is still found by its path's own bytes.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness.h"
#include "tests/ranking_fixture.h"
#include "tests/support/program_run.h"
#include "toolkit/keys.h"
#include "windows/form3.h"

namespace {

namespace fs = std::filesystem;

struct FolderName {
  const char* what;
  std::string bytes;
};

const FolderName kFolderNames[] = {
    {"Shift-JIS", "\x83\x51\x81\x5B\x83\x80"},
    {"Latin-1", "caf\xE9"},
};

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// From such a folder the game loads every picture, opens every sound, and saves a rank-in into the
// ranking.txt of that folder. Regression: the pictures were opened through a QString, which re-encoded
// the folder's name, and start-up stopped at staff.jpg.
TEST(FolderName, GameInAFolderNamedInAnotherEncodingLoadsEverythingAndSavesItsRanking) {
  for (const FolderName& name : kFolderNames) {
    SCOPED_TRACE(name.what);
    Harness h({.folder_name = name.bytes});
    ASSERT_EQ(fs::path(h.folder.path).filename().string(), name.bytes);
    std::ofstream(h.path("ranking.txt"), std::ios::binary | std::ios::trunc)
        << table_text(entries_with_scores({50, 40, 30, 20, 10}));
    h.boot_to_title();
    for (const tk::PictureBox* box : {&h.f.pic_title, &h.f.pic_gamewin, &h.f.pic_demowin, &h.f.pic_clear,
                                      &h.f.pic_ending, &h.f.pic_ranking, &h.f.pic_startzedro, &h.f.pic_go[0],
                                      &h.f.pic_go[1], &h.f.pic_gameover, &h.f.pic_bonuswin}) {
      EXPECT_FALSE(box->picture().empty());
    }
    for (const tk::MediaLogEntry& e : h.sys.media_log()) {
      if (e.command == "open") {
        EXPECT_TRUE(e.ok) << e.file << " did not open";
      }
    }
    EXPECT_EQ(h.count("quilm.wav", "open"), 1);
    ASSERT_TRUE(h.click(h.f.mnb_help[0]));
    ASSERT_NE(h.f.form3, nullptr);
    EXPECT_FALSE(h.f.form3->pic_manual.picture().empty());
    h.f.form3->cmb_manual_Click();
    h.run(100);

    h.start_stage(0);
    EXPECT_EQ(h.count("bgm_0.mid", "open"), 1);
    h.f.score = 45;
    h.key(tk::vk::kG);
    ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_ranking && h.f.keyflag == 1; }));
    ASSERT_EQ(h.f.rankin, 1);
    h.key(tk::vk::kZ);
    ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_title; }));
    EXPECT_EQ(
        bytes_of(h.path("ranking.txt")),
        table_text(
            {{"N0  ", 50, "5"}, {"AAAA", 45, "1"}, {"N1  ", 40, "4"}, {"N2  ", 30, "3"}, {"N3  ", 20, "2"}}));
  }
}

// The built program, started from such a folder, comes through start-up to the title.
TEST(FolderNameProgram, ProgramInAFolderNamedInAnotherEncodingReachesTheTitle) {
  for (const FolderName& name : kFolderNames) {
    SCOPED_TRACE(name.what);
    ProgramFolder folder({}, name.bytes);
    const ProgramResult r = run_spawned(folder, {{"KOSTRAVE_EXIT_AT_TITLE", "1"}}, 20000);
    ASSERT_TRUE(r.finished) << "the title was not reached in time: " << r.errors;
    EXPECT_FALSE(r.crashed) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
  }
}

// The message of a missing picture names the folder, its bytes that are not text shown escaped as on the
// message box, and the program still ends cleanly.
TEST(FolderNameProgram, MissingPictureInSuchAFolderEndsWithTheMessage) {
  ProgramFolder folder({}, kFolderNames[0].bytes);
  fs::remove(folder.file("ichatch.jpg"));
  const std::string shown_path =
      fs::path(folder.path()).parent_path().string() + "/\\x83Q\\x81[\\x83\\x80/ichatch.jpg";
  const ProgramResult r = run_spawned(folder, {}, 15000);
  ASSERT_TRUE(r.finished) << "the program should have ended by itself";
  EXPECT_FALSE(r.crashed) << r.errors;
  EXPECT_EQ(r.exit_code, 1) << r.errors;
  EXPECT_THAT(r.errors,
              ::testing::HasSubstr("cannot load picture ichatch.jpg: file not found (" + shown_path + ")"));
}

}  // namespace

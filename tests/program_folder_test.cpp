// The build lays out the program folder: every shipped file beside the executable, a player's ranking kept.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/folders.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct CopyAssets : testing::Test {
  TempFolder folder{"copy"};
  fs::path root = folder.path;
  fs::path src = root / "assets", dst = root / "bin";
  void SetUp() override {
    fs::create_directories(src / "embedded");
    fs::create_directories(dst);
    std::ofstream(src / "title.jpg") << "new picture";
    std::ofstream(src / "ranking.txt") << "shipped table";
    std::ofstream(src / "embedded" / "charadata.png") << "compiled in";
  }
  int run_copy() {
    const std::string cmd = "cmake -DSRC=" + src.string() + " -DDST=" + dst.string() + " -P " +
                            KOSTRAVE_SOURCE_DIR "/cmake/copy_assets.cmake";
    return std::system(cmd.c_str());
  }
};

TEST_F(CopyAssets, ABuildNeverReplacesAPlayersRanking) {
  // The player's scores survive a rebuild; the other files are refreshed.
  std::ofstream(dst / "ranking.txt") << "player's table";
  std::ofstream(dst / "title.jpg") << "old picture";
  ASSERT_EQ(run_copy(), 0);
  EXPECT_EQ(slurp(dst / "ranking.txt"), "player's table");
  EXPECT_EQ(slurp(dst / "title.jpg"), "new picture");
}

TEST_F(CopyAssets, AFirstBuildShipsTheRankingAndLeavesEmbeddedPicturesOut) {
  // A fresh folder gets the shipped table; pictures compiled into the program are not copied.
  ASSERT_EQ(run_copy(), 0);
  EXPECT_EQ(slurp(dst / "ranking.txt"), "shipped table");
  EXPECT_FALSE(fs::exists(dst / "embedded"));
}

}  // namespace

// Reading whole files, and replacing them without ever leaving a damaged one.
#include "toolkit/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TextFile : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kostrave-text-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static void put(const std::string& p, const std::string& contents) {
    std::ofstream(p, std::ios::binary) << contents;
  }
  // Everything in the folder but the named files: no temporary file may be left behind.
  std::vector<std::string> strays(const std::vector<std::string>& expected) const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
    }
    return out;
  }
  std::string dir_;
};

// A file is read whole and byte for byte, NULs and line ends included.
TEST_F(TextFile, ReadsTheWholeFileAsBytes) {
  const std::string contents("AAA\r\n\0\xff tail\n", 13);
  put(path("ranking.txt"), contents);
  EXPECT_EQ(tk::read_file(path("ranking.txt")), contents);
  put(path("empty.txt"), "");
  EXPECT_EQ(tk::read_file(path("empty.txt")), "");
}

// Missing files, folders and files past the limit give nothing, never a part of a file.
TEST_F(TextFile, ReadGivesNothingForMissingFoldersAndTooLongFiles) {
  EXPECT_EQ(tk::read_file(path("missing.txt")), std::nullopt);
  EXPECT_EQ(tk::read_file(dir_), std::nullopt);
  put(path("big.txt"), std::string(20000, 'x'));
  EXPECT_EQ(tk::read_file(path("big.txt"), 19999), std::nullopt);
  EXPECT_EQ(tk::read_file(path("big.txt"), 20000), std::string(20000, 'x'));
}

// A new file is written, and a shorter text replaces a longer one whole, with no leftovers beside it.
TEST_F(TextFile, WriteReplacesTheFileWhole) {
  const std::string target = path("ranking.txt");
  EXPECT_EQ(tk::write_file_atomic(target, std::string(5000, 'L')), std::nullopt);
  EXPECT_EQ(tk::read_file(target), std::string(5000, 'L'));
  EXPECT_EQ(tk::write_file_atomic(target, "short\n"), std::nullopt);
  EXPECT_EQ(tk::read_file(target), "short\n");
  EXPECT_EQ(strays({"ranking.txt"}), std::vector<std::string>{});
}

// A player's file keeps its permissions when it is replaced.
TEST_F(TextFile, WriteKeepsThePermissionsOfTheFileItReplaces) {
  const std::string target = path("ranking.txt");
  put(target, "old");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(tk::write_file_atomic(target, "new"), std::nullopt);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// When the new file cannot be made or cannot take the old one's place, the failure names the file and
// why, nothing is left behind, and whatever was there is untouched.
TEST_F(TextFile, FailedWriteSaysWhyAndLeavesEverythingAsItWas) {
  put(path("plain"), "i am a file");
  fs::create_directory(path("ranking.txt"));  // a folder where the file should go: the rename fails
  put(path("ranking.txt/inside"), "kept");
  put(path("scores.txt"), "old scores");
  // Something in the way of the new file beside the old one (this works as root too, unlike chmod).
  const std::string blocker = "scores.txt.tmp-" + std::to_string(getpid());
  fs::create_directory(path(blocker));
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {path("plain/ranking.txt"), "Not a directory"},
      {path("ranking.txt"), "Is a directory"},
      {path("nowhere/ranking.txt"), "No such file or directory"},
      {path("scores.txt"), "Is a directory"},
  };
  for (const Case& c : cases) {
    const auto error = tk::write_file_atomic(c.target, "new scores");
    ASSERT_TRUE(error.has_value()) << c.target;
    EXPECT_EQ(*error, "cannot write " + c.target + ": " + c.reason);
  }
  EXPECT_EQ(tk::read_file(path("plain")), "i am a file");
  EXPECT_EQ(tk::read_file(path("ranking.txt/inside")), "kept");
  EXPECT_EQ(tk::read_file(path("scores.txt")), "old scores");
  EXPECT_EQ(strays({"plain", "ranking.txt", "scores.txt", blocker}), std::vector<std::string>{});
  EXPECT_EQ(fs::directory_iterator(path("ranking.txt"))->path().filename(), "inside");
}

// In a read-only folder the old file stays as it was and the caller hears why.
TEST_F(TextFile, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  const std::string target = path("ranking.txt");
  put(target, "old scores");
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  if (access(dir_.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running as root: a read-only folder still takes writes";
  const auto error = tk::write_file_atomic(target, "new scores");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "cannot write " + target + ": Permission denied");
  EXPECT_EQ(tk::read_file(target), "old scores");
}

}  // namespace

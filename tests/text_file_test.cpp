// Reading whole files, and replacing them without ever leaving a damaged one.
#include "toolkit/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/as_player.h"
#include "tests/support/folders.h"

namespace fs = std::filesystem;

namespace {

std::string error_text(const std::optional<std::string>& error) { return error.value_or(""); }

// The id of a process that has ended and been reaped.
pid_t ended_process() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

struct stat status_of(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

class TextFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>("text");
    dir_ = folder_->path;
  }
  void TearDown() override { folder_.reset(); }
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
  // Two processes save at once while this one reads (blocked: a folder holds the temporary name).
  void two_writes_at_once(bool blocked);
  std::unique_ptr<TempFolder> folder_;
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

// Missing files, folders, pipes and files past the limit give nothing, never a part of a file; a named pipe
// is refused at once (the read blocked on it until a writer came, which none ever does).
TEST_F(TextFile, ReadGivesNothingForMissingFoldersPipesAndTooLongFiles) {
  EXPECT_EQ(tk::read_file(path("missing.txt")), std::nullopt);
  EXPECT_EQ(tk::read_file(dir_), std::nullopt);
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink(path("pipe"), path("link"));
  EXPECT_EQ(tk::read_file(path("pipe")), std::nullopt);
  EXPECT_EQ(tk::read_file(path("link")), std::nullopt);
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

// The replaced file keeps the old one's owner and mode, also where the umask would narrow it; root writes
// a read-only file as ever.
TEST_F(TextFile, WriteKeepsTheOwnerAndModeOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  struct Case {
    mode_t mode;
    mode_t umask;
    uid_t owner;
    gid_t group;
  };
  const Case cases[] = {
      {0600, 022, 0, 0},
      {0640, 077, 65534, 65534},
      {0666, 022, 65534, 0},
      {0444, 022, 65534, 65534},
  };
  const std::string target = path("ranking.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " owned by " + std::to_string(c.owner));
    put(target, "old");
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    std::ifstream old_file(target, std::ios::binary);
    const mode_t old_umask = umask(c.umask);
    const auto error = tk::write_file_atomic(target, "new");
    umask(old_umask);
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(tk::read_file(target), "new");
    const struct stat st = status_of(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old_file), {}), "old")
        << "replaced, not written over";
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
  }
  EXPECT_EQ(strays({"ranking.txt"}), std::vector<std::string>{});
}

// A linked file is written where the link leads, through chains and relative links, and the link stays.
TEST_F(TextFile, WriteThroughALinkWritesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link (from the case folder), what it holds
    std::string target;                                      // from the case folder
  };
  const Case cases[] = {
      {"link beside its target", {{"game/ranking.txt", "real.txt"}}, "game/real.txt"},
      {"relative link into another folder", {{"game/ranking.txt", "../data/real.txt"}}, "data/real.txt"},
      {"absolute link", {{"game/ranking.txt", "@/data/real.txt"}}, "data/real.txt"},
      {"chain: absolute, then relative to its own folder",
       {{"game/ranking.txt", "@/links/hop"}, {"links/hop", "../data/real.txt"}},
       "data/real.txt"},
      {"chain of relative links",
       {{"game/ranking.txt", "hop1"}, {"game/hop1", "../links/hop2"}, {"links/hop2", "../data/real.txt"}},
       "data/real.txt"},
      {"link through a linked folder",
       {{"game/ranking.txt", "../linked/real.txt"}, {"linked", "data"}},
       "data/real.txt"},
      {"link to a file not there yet", {{"game/ranking.txt", "../data/new.txt"}}, "data/new.txt"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = path("case" + std::to_string(n++));
    for (const char* folder : {"game", "data", "links"}) fs::create_directories(root + "/" + folder);
    if (c.target != "data/new.txt") put(root + "/" + c.target, "old");
    for (const auto& [link, to] : c.links)
      fs::create_symlink(to[0] == '@' ? root + to.substr(1) : to, root + "/" + link);
    ASSERT_EQ(tk::write_file_atomic(root + "/game/ranking.txt", "new"), std::nullopt);
    EXPECT_EQ(tk::read_file(root + "/" + c.target), "new");
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(root + "/" + link)) << link;
      EXPECT_EQ(fs::read_symlink(root + "/" + link), to[0] == '@' ? root + to.substr(1) : to);
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    }
  }
}

// When the new file cannot be made or cannot take the old one's place, the failure names the file and
// why, nothing is left behind, and whatever was there is untouched.
TEST_F(TextFile, FailedWriteSaysWhyAndLeavesEverythingAsItWas) {
  put(path("plain"), "i am a file");
  fs::create_directory(path("ranking.txt"));  // a folder where the file should go: the rename fails
  put(path("ranking.txt/inside"), "kept");
  fs::create_symlink("loop", path("loop"));
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {path("plain/ranking.txt"), "Not a directory"},
      {path("ranking.txt"), "Is a directory"},
      {path("nowhere/ranking.txt"), "No such file or directory"},
      {path("loop"), "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    const auto error = tk::write_file_atomic(c.target, "new scores");
    ASSERT_TRUE(error.has_value()) << c.target;
    EXPECT_EQ(*error, "cannot write " + c.target + ": " + c.reason);
  }
  EXPECT_EQ(tk::read_file(path("plain")), "i am a file");
  EXPECT_EQ(tk::read_file(path("ranking.txt/inside")), "kept");
  EXPECT_EQ(strays({"plain", "ranking.txt", "loop"}), std::vector<std::string>{});
  EXPECT_EQ(fs::read_symlink(path("loop")), "loop");
  EXPECT_EQ(fs::directory_iterator(path("ranking.txt"))->path().filename(), "inside");
}

// What the player may write decides, as the kernel sees it: a read-only file is refused, a writable one
// in a folder they may not write is written in place, and a refusal leaves everything as it was.
TEST_F(TextFile, WriteAsThePlayerFollowsWhatTheyMayWrite) {
  struct Case {
    const char* what;
    mode_t file_mode;
    mode_t folder_mode;
    std::string error;  // "" when the write goes through
    bool in_place;
  };
  const Case cases[] = {
      {"writable file, writable folder", 0666, 0777, "", false},
      {"read-only file, writable folder", 0444, 0777, "Permission denied", false},
      {"writable file, read-only folder", 0666, 0555, "", true},
      {"read-only file, read-only folder", 0444, 0555, "Permission denied", false},
  };
  const std::string target = path("ranking.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(dir_.c_str(), 0777);
    fs::remove(target);
    put(target, "old scores, ten lines");
    ASSERT_EQ(chmod(target.c_str(), c.file_mode), 0);
    ASSERT_EQ(chmod(dir_.c_str(), c.folder_mode), 0);
    // Held open, the old file shows whether it was written in place or replaced.
    std::ifstream old_file(target, std::ios::binary);
    // A longer text, then a shorter one: the file holds exactly the last, in place as well.
    const std::string result = as_player([&] {
      std::string errors = error_text(tk::write_file_atomic(target, "a longer text than the old one"));
      return errors + "|" + error_text(tk::write_file_atomic(target, "short"));
    });
    const std::string old_file_now{std::istreambuf_iterator<char>(old_file), {}};
    if (c.error.empty()) {
      EXPECT_EQ(result, "|");
      EXPECT_EQ(tk::read_file(target), "short");
      EXPECT_EQ(old_file_now, c.in_place ? "short" : "old scores, ten lines");
    } else {
      const std::string error = "cannot write " + target + ": " + c.error;
      EXPECT_EQ(result, error + "|" + error);
      EXPECT_EQ(tk::read_file(target), "old scores, ten lines");
      EXPECT_EQ(old_file_now, "old scores, ten lines");
    }
    EXPECT_EQ(status_of(target).st_mode & 0777, c.file_mode);
    EXPECT_EQ(strays({"ranking.txt"}), std::vector<std::string>{});
  }
}

// A write in place that breaks off midway (here: a file size limit, as on a full disk) puts the old bytes
// back and says why.
TEST_F(TextFile, WriteInPlaceThatBreaksOffPutsTheOldBytesBack) {
  const std::string target = path("ranking.txt");
  const std::string old(50, 'o');
  put(target, old);
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  const std::string result = as_player([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    return error_text(tk::write_file_atomic(target, std::string(5000, 'n')));
  });
  EXPECT_EQ(result, "cannot write " + target + ": File too large");
  EXPECT_EQ(tk::read_file(target), old);
}

// A write removes the file that a write cut short left beside the target, and the ones earlier versions
// named after their process when that process is gone; nothing else is touched.
TEST_F(TextFile, WriteRemovesWhatWritesCutShortLeftBehind) {
  const std::string target = path("ranking.txt");
  put(target, "old");
  put(path("ranking.txt.tmp"), "a longer text that a write cut short left behind");
  const std::string gone1 = "ranking.txt.tmp-" + std::to_string(ended_process());
  const std::string gone2 = "ranking.txt.tmp-" + std::to_string(ended_process());
  put(path(gone1), "x");
  put(path(gone2), "x");
  const std::string kept[] = {
      "ranking.txt.tmp-" + std::to_string(getpid()),  // its process runs: maybe a save under way
      "ranking.txt.tmp-12a",
      "ranking.txt.tmp-",
      "other.txt.tmp-" + std::to_string(ended_process()),
      "ranking.txt.tmp-" + std::to_string(ended_process()) + "-dir",
  };
  for (const std::string& name : kept) put(path(name), "x");
  const std::string folder = "ranking.txt.tmp-" + std::to_string(ended_process());
  fs::create_directory(path(folder));
  ASSERT_EQ(tk::write_file_atomic(target, "new"), std::nullopt);
  EXPECT_EQ(tk::read_file(target), "new");
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.push_back(folder);
  expected.push_back("ranking.txt");
  EXPECT_EQ(strays(expected), std::vector<std::string>{});
  for (const std::string& name : expected) EXPECT_TRUE(fs::exists(path(name))) << name;
}

// Whatever else holds the temporary name (a folder, a link of any kind, a pipe) is left as it is and the
// save goes through under a name of its own, keeping the old file's mode, with nothing else left behind.
TEST_F(TextFile, WriteGoesRoundWhatHoldsItsTemporaryName) {
  // A ranking.txt.tmp that was a folder or a link blocked every save, and the message named ranking.txt.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;   // puts the thing in the way at the given path
    std::function<void(const std::string&)> check;  // that it is still there as it was
  };
  const std::string aside = "aside";  // a folder of the case's own, outside it: what links point to
  const Case cases[] = {
      {"an empty folder", [](const std::string& p) { fs::create_directory(p); },
       [](const std::string& p) { EXPECT_TRUE(fs::is_empty(p)); }},
      {"a folder with a file in it",
       [](const std::string& p) {
         fs::create_directory(p);
         put(p + "/inside", "kept");
       },
       [](const std::string& p) { EXPECT_EQ(tk::read_file(p + "/inside"), "kept"); }},
      {"a link to a file",
       [&](const std::string& p) {
         put(path(aside) + "/file", "kept");
         fs::create_symlink(path(aside) + "/file", p);
       },
       [&](const std::string& p) {
         EXPECT_EQ(fs::read_symlink(p), path(aside) + "/file");
         EXPECT_EQ(tk::read_file(path(aside) + "/file"), "kept");
       }},
      {"a link into nowhere", [&](const std::string& p) { fs::create_symlink(path(aside) + "/none", p); },
       [&](const std::string& p) {
         EXPECT_EQ(fs::read_symlink(p), path(aside) + "/none");
         EXPECT_FALSE(fs::exists(path(aside) + "/none"));
       }},
      {"a link to a folder", [&](const std::string& p) { fs::create_symlink(path(aside), p); },
       [&](const std::string& p) { EXPECT_EQ(fs::read_symlink(p), path(aside)); }},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
       [](const std::string& p) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p))); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string game = path("case" + std::to_string(n++));
    fs::remove_all(path(aside));
    fs::create_directories(path(aside));
    fs::create_directories(game);
    const std::string target = game + "/ranking.txt";
    put(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    c.make(target + ".tmp");
    // Twice: the second save finds the way still blocked, and its own stray name free again.
    EXPECT_EQ(tk::write_file_atomic(target, "new, longer than the old"), std::nullopt);
    EXPECT_EQ(tk::write_file_atomic(target, "new"), std::nullopt);
    EXPECT_EQ(tk::read_file(target), "new");
    EXPECT_EQ(status_of(target).st_mode & 07777, 0640);
    c.check(target + ".tmp");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(game)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ranking.txt", "ranking.txt.tmp"}));
  }
}

// A temporary name that is another file's second name is dropped, never written through.
TEST_F(TextFile, WriteNeverWritesThroughAHardLinkAtItsTemporaryName) {
  const std::string target = path("ranking.txt");
  put(target, "old");
  put(path("precious"), "keep me");
  fs::create_hard_link(path("precious"), path("ranking.txt.tmp"));
  ASSERT_EQ(tk::write_file_atomic(target, "new"), std::nullopt);
  EXPECT_EQ(tk::read_file(target), "new");
  EXPECT_EQ(tk::read_file(path("precious")), "keep me");
  EXPECT_EQ(strays({"ranking.txt", "precious"}), std::vector<std::string>{});
}

// Writes killed at any point leave the old text or the new one, whole, and at most one file beside it,
// which the next write takes away.
TEST_F(TextFile, WritesKilledAtAnyPointLeaveOneWholeTextAndAtMostOneStray) {
  const std::string target = path("ranking.txt");
  const std::string texts[] = {std::string(300, 'a'), std::string(120, 'b')};
  put(target, texts[0]);
  for (int round = 0; round < 40; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipe_fds[0]);
      for (int i = 0;; ++i) {
        tk::write_file_atomic(target, texts[i % 2]);
        if (write(pipe_fds[1], "x", 1) < 0) _exit(1);
      }
    }
    close(pipe_fds[1]);
    // Killed somewhere in the write after the one or two it reported done.
    char done;
    for (int reported = 0; reported < 1 + round % 2; ++reported) ASSERT_EQ(read(pipe_fds[0], &done, 1), 1);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(pipe_fds[0]);
    const auto now = tk::read_file(target);
    EXPECT_TRUE(now == texts[0] || now == texts[1]) << "round " << round;
    const auto left = strays({"ranking.txt"});
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"ranking.txt.tmp"}) << "round " << round;
  }
  ASSERT_EQ(tk::write_file_atomic(target, "last"), std::nullopt);
  EXPECT_EQ(tk::read_file(target), "last");
  EXPECT_EQ(strays({"ranking.txt"}), std::vector<std::string>{});
}

// Two programs writing the same file at once never mix their texts: every read finds one of the two whole,
// also when each must write under a temporary name of its own.
TEST_F(TextFile, TwoWritesAtOnceNeverMixTheirTexts) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "temporary name held by a folder" : "temporary name free");
    fs::remove_all(path("ranking.txt.tmp"));
    if (blocked) fs::create_directory(path("ranking.txt.tmp"));
    two_writes_at_once(blocked);
    if (HasFailure()) return;
  }
}

void TextFile::two_writes_at_once(bool blocked) {
  const std::string target = path("ranking.txt");
  const std::string texts[] = {std::string(3000, 'a'), std::string(2000, 'b')};
  put(target, texts[0]);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    if (writers[w] == 0) {
      for (int i = 0; i < 100; ++i)
        if (tk::write_file_atomic(target, texts[w])) _exit(1);
      _exit(0);
    }
  }
  int running = 2;
  int reads = 0;
  while (running > 0) {
    const auto now = tk::read_file(target);
    ++reads;
    ASSERT_TRUE(now == texts[0] || now == texts[1])
        << "after " << reads << " reads: " << now.value_or("none").substr(0, 80);
    for (pid_t& w : writers) {
      int status = 0;
      if (w > 0 && waitpid(w, &status, WNOHANG) == w) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
        w = 0;
        --running;
      }
    }
  }
  const std::vector<std::string> kept = blocked ? std::vector<std::string>{"ranking.txt", "ranking.txt.tmp"}
                                                : std::vector<std::string>{"ranking.txt"};
  EXPECT_EQ(strays(kept), std::vector<std::string>{});
}

}  // namespace

// ranking.txt: the fifteen-line format, what the read accepts and refuses, and a save that never damages
// the table on disk.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/ranking_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::vector<RankEntry> kShipped = {
    {"DAZ.", 800, "CLEAR!"}, {"ROXY", 600, "5"}, {"MIKA", 400, "4"}, {"LEO ", 250, "3"}, {"JOJO", 100, "2"},
};

// The fifteen lines of kShipped with some lines (numbered from 1) replaced.
std::string with_lines(const std::vector<std::pair<int, std::string>>& replaced) {
  std::vector<std::string> lines;
  for (const RankEntry& e : kShipped) {
    lines.push_back(e.name);
    lines.push_back(std::to_string(e.score));
    lines.push_back(e.stage);
  }
  for (const auto& [line, value] : replaced) lines[line - 1] = value;
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::string with_line(int line, const std::string& value) { return with_lines({{line, value}}); }

std::string first_lines(int count) {
  const std::string all = table_text(kShipped);
  std::size_t pos = 0;
  for (int i = 0; i < count; ++i) pos = all.find('\n', pos) + 1;
  return all.substr(0, pos);
}

// While it lives, no file may grow past `bytes`: a longer write fails as it would on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_{};
};

class RankingFileTest : public RankingTest {};

TEST_F(RankingFileTest, ReadTakesNameScoreAndStageOfEachEntryInTurn) {
  // Lines 3i+1, 3i+2, 3i+3 are entry i's name, score in hundreds and stage, best first.
  write_table(kShipped);
  ASSERT_EQ(read_failure(), "");
  EXPECT_EQ(table(), kShipped);
}

TEST_F(RankingFileTest, SaveWritesFifteenCrLfLinesThatReadBackUnchanged) {
  // Names with a full stop or blanks, every kind of stage and large scores survive a save and a read.
  const std::vector<RankEntry> entries = {
      {"A.B ", 2147483647, "CLEAR!"},
      {"A  B", 30000, "6"},
      {"    ", 123, "4"},
      {"....", 1, "1"},
      {"AAAA", 0, "2"},
  };
  for (int i = 0; i < kv::rank_rows; ++i) {
    h.f.rankname[i] = entries[i].name;
    h.f.rankscore[i] = entries[i].score;
    h.f.rankstage[i] = entries[i].stage;
  }
  h.f.rankin = 3;
  h.f.prog_rankingsave();
  EXPECT_EQ(file_bytes(),
            "A.B \r\n2147483647\r\nCLEAR!\r\nA  B\r\n30000\r\n6\r\n    \r\n123\r\n4\r\n....\r\n1\r\n1\r\n"
            "AAAA\r\n0\r\n2\r\n");
  EXPECT_TRUE(stray_files().empty());

  for (int i = 0; i < kv::rank_rows; ++i) {
    h.f.rankname[i] = "?";
    h.f.rankscore[i] = -1;
    h.f.rankstage[i] = "?";
  }
  ASSERT_EQ(read_failure(), "");
  EXPECT_EQ(table(), entries);
}

TEST_F(RankingFileTest, SaveWithoutRankInNeverTouchesTheFile) {
  // rankin 5 (a view, or a game that beat nobody): the file keeps its bytes and its time, or stays absent.
  write_table(kShipped);
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(file_path(), old_time);
  ASSERT_EQ(read_failure(), "");
  h.f.rankname[0] = "ZZZZ";
  h.f.rankin = 5;
  h.f.prog_rankingsave();
  EXPECT_EQ(file_bytes(), table_text(kShipped));
  EXPECT_EQ(fs::last_write_time(file_path()), old_time);
  EXPECT_TRUE(stray_files().empty());

  fs::remove(file_path());
  h.f.prog_rankingsave();
  EXPECT_FALSE(fs::exists(file_path())) << "the game never creates a first ranking.txt";
}

TEST_F(RankingFileTest, DamagedFileStopsTheGameWithAMessageAndStaysAsItWas) {
  // Every fault names the file (and the line where there is one) and says what is wrong.
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  std::string garbage = "\x01\xFF\xFE garbage\n\x89PNG\r\n\x1A\n";
  for (int i = 0; i < 20; ++i) garbage += std::string("\0\0\x10\x80\n", 5);
  const Case cases[] = {
      {"empty", "", "ranking.txt: the file ends after 0 of 15 values"},
      {"fourteen lines", first_lines(14), "ranking.txt: the file ends after 14 of 15 values"},
      {"five lines, no end", "A\r\n1\r\n2\r\nB\r\n3", "ranking.txt: the file ends after 5 of 15 values"},
      {"score not a number", with_line(5, "abc"), "ranking.txt line 5: score \"abc\" is not a whole number"},
      {"score empty", with_line(2, "  "), "ranking.txt line 2: score \"\" is not a whole number"},
      {"score with a fraction", with_line(11, "12.5"), "ranking.txt line 11: score \"12.5\" is not a whole"},
      {"score with a sign", with_line(14, "+5"), "ranking.txt line 14: score \"+5\" is not a whole number"},
      {"negative score", with_line(8, "-5"), "ranking.txt line 8: score \"-5\" is not a whole number"},
      {"score beyond 32 bits", with_line(2, "4294967296"), "ranking.txt line 2: score \"4294967296\" is not"},
      {"score past an int", with_line(2, "2147483648"), "ranking.txt line 2: score \"2147483648\" is not"},
      {"stage out of range", with_line(3, "7"),
       "ranking.txt line 3: stage \"7\" is not one of 1 to 6 or CLEAR!"},
      {"stage zero", with_line(6, "0"), "ranking.txt line 6: stage \"0\""},
      {"stage in lower case", with_line(15, "clear!"), "ranking.txt line 15: stage \"clear!\""},
      {"binary garbage", garbage, "ranking.txt line 2: score \"\\x89PNG\" is not a whole number"},
      // Regression: a score line of markup was rendered by the message box, which read /dev/zero for an
      // image until memory ran out. The line is quoted as its characters, escaped and cut.
      {"markup and control bytes", with_line(2, "<img src=/dev/zero>\x1B[31m<h1>big</h1>\r\x07"),
       "ranking.txt line 2: score \"<img src=/dev/zero>\\x1B[31m<h1>big</h1>\\x0D\\x07\" is not a whole"},
      {"long line", with_line(5, std::string(500, '7') + "x"),
       "ranking.txt line 5: score \"" + std::string(60, '7') + "...\" is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.bytes);
    EXPECT_THAT(read_failure(), StartsWith(c.message));
    EXPECT_EQ(file_bytes(), c.bytes) << "nothing is repaired or created";
  }
}

TEST_F(RankingFileTest, MissingFileOrAFolderInItsPlaceStopsTheGame) {
  // Without a readable ranking.txt the read fails with the file's name and the reason.
  fs::remove(file_path());
  EXPECT_EQ(read_failure(), "ranking.txt: file not found");
  EXPECT_FALSE(fs::exists(file_path()));

  fs::create_directory(file_path());
  EXPECT_EQ(read_failure(), "ranking.txt: cannot be read: it is not a file");
}

TEST_F(RankingFileTest, HugeFileIsJudgedByItsFirstMiBAlone) {
  // Only the first MiB is read: values past it are never reached, a line it cuts is no value, and the
  // file is kept as it is.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::string table = table_text(kShipped);
  const std::string rest_after_seven = table.substr(first_lines(7).size());
  const Case cases[] = {
      {"ten megabytes without a line end", std::string(10 << 20, 'x'),
       "ranking.txt: its first MiB holds only 0 of 15 values; it is no ranking file"},
      {"a whole table after a first MiB without a line end", std::string(1 << 20, 'x') + table,
       "ranking.txt: its first MiB holds only 0 of 15 values; it is no ranking file"},
      {"seven values, then a line that runs on past the first MiB",
       first_lines(7) + std::string(2 << 20, 'x') + "\r\n" + rest_after_seven,
       "ranking.txt: its first MiB holds only 7 of 15 values; it is no ranking file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.bytes);
    EXPECT_EQ(read_failure(), c.message);
    EXPECT_EQ(file_bytes(), c.bytes) << "nothing is repaired or cut";
  }
}

TEST_F(RankingFileTest, ReadAcceptsLooserFormsOfTheSameTable) {
  // LF line ends, blanks around numbers, a missing last line end, leading zeros and extra lines all read.
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string lf = table_text(kShipped);
  for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  std::string no_last_end = table_text(kShipped);
  no_last_end.resize(no_last_end.size() - 2);
  std::string mixed = table_text(kShipped);
  mixed.erase(mixed.find("\r\n"), 1);
  const Case cases[] = {
      {"LF line ends", lf},
      {"mixed line ends", mixed},
      {"no line end after the fifteenth value", no_last_end},
      {"blanks around scores and stages",
       with_lines({{2, " \t800 "}, {6, "\t5  "}, {15, " 2"}, {3, "CLEAR! "}})},
      {"leading zeros", with_line(5, "000600")},
      {"lines after the fifteenth", table_text(kShipped) + "EXTRA\r\n99\r\nnot a stage\r\n"},
      {"ten megabytes after the fifteenth line", table_text(kShipped) + std::string(10 << 20, '\xFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.bytes);
    EXPECT_EQ(read_failure(), "");
    EXPECT_EQ(table(), kShipped);
  }
}

TEST_F(RankingFileTest, OddNamesAreShownAsStoredAndNeverCrash) {
  // A name of any length or bytes is taken as its characters, blanks kept, and shown as it is.
  const std::vector<RankEntry> entries = {
      {"  AB", 50, "1"}, {"TOO LONG A NAME", 40, "1"}, {"", 30, "1"}, {"\x01\xFE\t", 20, "1"},
      {"ab", 10, "1"},
  };
  write_table(entries);
  finish_game(0, 0);
  EXPECT_EQ(table(), entries);
  for (int i = 0; i < kv::rank_rows; ++i) EXPECT_EQ(h.f.lbl_rankdata[i].caption(), entries[i].name);
}

TEST_F(RankingFileTest, SaveThatFailsMidwayLeavesTheOldTableWhole) {
  // A write that breaks off (here: a file size limit, as on a full disk) stops the game with a message;
  // ranking.txt keeps every byte of the old table and no half-written file is left beside it.
  write_table(kShipped);
  finish_game(900, 2);
  ASSERT_EQ(h.f.rankin, 0);
  std::string message;
  {
    FileSizeLimit limit(20);
    try {
      h.f.prog_rankingsave();
    } catch (const tk::FatalError& e) {
      message = e.what();
    }
  }
  EXPECT_THAT(message, StartsWith("ranking.txt: "));
  EXPECT_THAT(message, HasSubstr("could not be saved"));
  EXPECT_EQ(file_bytes(), table_text(kShipped));
  EXPECT_TRUE(stray_files().empty());
}

TEST_F(RankingFileTest, SaveThroughALinkedRankingFileWritesItsTargetAndKeepsTheLink) {
  // ranking.txt as a link to the table kept elsewhere: the table there is saved and the link stays.
  // Regression: the save replaced the link with a plain file and never updated its target.
  fs::create_directory(h.path("scores"));
  std::ofstream(h.path("scores/table.txt"), std::ios::binary) << table_text(kShipped);
  fs::remove(file_path());
  fs::create_symlink("scores/table.txt", file_path());
  finish_game(900, 2);
  ASSERT_EQ(h.f.rankin, 0);
  h.f.prog_rankingsave();
  EXPECT_TRUE(fs::is_symlink(file_path()));
  EXPECT_EQ(fs::read_symlink(file_path()), "scores/table.txt");
  std::vector<RankEntry> saved = kShipped;
  saved.insert(saved.begin(), {"AAAA", 900, "3"});
  saved.pop_back();
  EXPECT_EQ(file_bytes(), table_text(saved));
  EXPECT_TRUE(stray_files().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(h.path("scores")), fs::directory_iterator()), 1);
}

TEST_F(RankingFileTest, SaveRemovesWhatASaveCutShortLeftBeside) {
  // The temporary file of a save that was killed, and those older versions named after their process,
  // are gone after the next save. Regression: every killed save left its own and they piled up.
  write_table(kShipped);
  finish_game(900, 2);
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  for (const std::string& name : {std::string("ranking.txt.tmp"), "ranking.txt.tmp-" + std::to_string(ended)})
    std::ofstream(h.path(name), std::ios::binary) << first_lines(7);
  ASSERT_EQ(stray_files().size(), 2u);
  h.f.prog_rankingsave();
  EXPECT_TRUE(stray_files().empty());
  ASSERT_EQ(read_failure(), "");
  EXPECT_EQ(scores(), (std::vector<int>{900, 800, 600, 400, 250}));
}

TEST_F(RankingFileTest, SaveOntoAFolderStopsTheGameWithAMessage) {
  // ranking.txt turned into a folder after the read: the save cannot replace it and says so.
  write_table(kShipped);
  finish_game(900, 2);
  fs::remove(file_path());
  fs::create_directory(file_path());
  std::ofstream(file_path() + "/keep") << "x";
  EXPECT_THROW(
      {
        try {
          h.f.prog_rankingsave();
        } catch (const tk::FatalError& e) {
          EXPECT_THAT(e.what(), StartsWith("ranking.txt: the table could not be saved"));
          throw;
        }
      },
      tk::FatalError);
  EXPECT_TRUE(fs::is_directory(file_path()));
  EXPECT_TRUE(stray_files().empty());
}

}  // namespace

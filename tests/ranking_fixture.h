// Shared set-up of the ranking tests: ranking.txt written into the program folder as a small fixture, and
// a finished game brought to the ranking screen the way its callers bring it, with their screen hidden.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"
#include "toolkit/virtual/virtual_platform.h"

struct RankEntry {
  std::string name;
  int score;
  std::string stage;
};

// The fifteen CR LF lines the save writes for a table.
inline std::string table_text(const std::vector<RankEntry>& entries) {
  std::string text;
  for (const RankEntry& e : entries)
    text += e.name + "\r\n" + std::to_string(e.score) + "\r\n" + e.stage + "\r\n";
  return text;
}

// Five entries with the given scores, best first, named "N0".."N4" (padded to four) and on stages 5..1.
inline std::vector<RankEntry> entries_with_scores(const std::vector<int>& scores) {
  std::vector<RankEntry> entries;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    entries.push_back({"N" + std::to_string(i) + "  ", scores[i], std::to_string(5 - static_cast<int>(i))});
  }
  return entries;
}

class RankingTest : public ::testing::Test {
 protected:
  Harness h;

  // The channels opened, keys reaching Form_KeyDown and the menus usable, as start-up leaves them.
  void SetUp() override {
    h.f.win.key_preview = true;
    h.f.prog_seset();
    h.f.mnb_menu[0].set_enabled(true);
    h.f.mnb_menu[1].set_enabled(true);
    h.f.gamelevel = kv::level_normal;
  }

  std::string file_path() const { return h.path("ranking.txt"); }

  void write_file(const std::string& bytes) {
    std::ofstream(file_path(), std::ios::binary | std::ios::trunc) << bytes;
  }
  void write_table(const std::vector<RankEntry>& entries) { write_file(table_text(entries)); }

  std::string file_bytes() const {
    std::ifstream in(file_path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // A game that has ended with this score and stage index (6: all cleared) arrives at the ranking screen.
  void finish_game(int score, int stage, int level = kv::level_normal) {
    h.f.score = score;
    h.f.stage = stage;
    h.f.gamelevel = level;
    h.f.prog_ranking();
  }

  // The message of the fatal error that reading the file ends with, or "" when it reads.
  std::string read_failure() {
    try {
      h.f.prog_rankingread();
    } catch (const tk::FatalError& e) {
      return e.what();
    }
    return "";
  }

  std::vector<RankEntry> table() const {
    std::vector<RankEntry> t;
    for (int i = 0; i < kv::rank_rows; ++i)
      t.push_back({h.f.rankname[i], h.f.rankscore[i], h.f.rankstage[i]});
    return t;
  }
  std::vector<int> scores() const {
    return {h.f.rankscore[0], h.f.rankscore[1], h.f.rankscore[2], h.f.rankscore[3], h.f.rankscore[4]};
  }

  // The temporary files a save may leave beside ranking.txt.
  std::vector<std::string> stray_files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(h.folder.path)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("ranking.txt", 0) == 0 && name != "ranking.txt") out.push_back(name);
    }
    return out;
  }
};

inline bool operator==(const RankEntry& a, const RankEntry& b) {
  return a.name == b.name && a.score == b.score && a.stage == b.stage;
}
inline std::ostream& operator<<(std::ostream& os, const RankEntry& e) {
  return os << "{\"" << e.name << "\", " << e.score << ", \"" << e.stage << "\"}";
}

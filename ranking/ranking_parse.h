// ranking.txt's text and the table it holds, with no file and no window: the game reads and saves through
// these, and the fuzz target reads through the same code.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "shell/codes.h"

// The five entries, best first: each name as stored, the score in hundreds, the stage "1".."6" or "CLEAR!".
struct RankingTable {
  std::string names[kv::rank_rows];
  int scores[kv::rank_rows] = {};
  std::string stages[kv::rank_rows];

  friend bool operator==(const RankingTable&, const RankingTable&) = default;
};

// The table that the first bytes of ranking.txt hold, or the message that says what is wrong and where.
// `cut` tells that the file goes on past `head` (the reader keeps its first MiB), so that a last line
// without its line end is no value.
std::variant<RankingTable, std::string> parse_ranking(std::string_view head, bool cut);

// The fifteen lines the save writes, each ended by CR LF.
std::string ranking_text(const RankingTable& table);

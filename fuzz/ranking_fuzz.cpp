// Fuzz target for the ranking reader: any bytes give a table or a message, never a crash, and a table
// that was read comes back unchanged through the save's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "ranking/ranking_parse.h"
#include "toolkit/shown_text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool is_stage(const std::string& s) { return (s.size() == 1 && s[0] >= '1' && s[0] <= '6') || s == "CLEAR!"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  for (const bool cut : {false, true}) {
    const std::variant<RankingTable, std::string> parsed = parse_ranking(head, cut);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
      check(message->rfind("ranking.txt", 0) == 0);
      check(tk::shown_text(*message) == *message);  // nothing in it acts on a terminal or a box
      continue;
    }
    const RankingTable& table = std::get<RankingTable>(parsed);
    for (int i = 0; i < kv::rank_rows; ++i) {
      check(table.scores[i] >= 0);
      check(is_stage(table.stages[i]));
      check(table.names[i].find('\n') == std::string::npos);
    }
    // What the save would write reads back as the same table, whole or followed by more.
    const std::string text = ranking_text(table);
    const auto again = parse_ranking(text, false);
    check(std::holds_alternative<RankingTable>(again) && std::get<RankingTable>(again) == table);
    const auto longer = parse_ranking(text + std::string(head), true);
    check(std::holds_alternative<RankingTable>(longer) && std::get<RankingTable>(longer) == table);
  }
  return 0;
}

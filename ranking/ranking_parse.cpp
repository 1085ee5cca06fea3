#include "ranking/ranking_parse.h"

#include <climits>
#include <optional>
#include <vector>

#include "toolkit/shown_text.h"

namespace {

constexpr const char* kFileName = "ranking.txt";
constexpr int kValues = 3 * kv::rank_rows;  // name, score and stage of each row

std::string_view trim_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// A line as a message quotes it: what cannot be shown is escaped, and a long line is cut, so that the
// message stays one readable line on a terminal and in a box.
std::string quoted(std::string_view s) { return "\"" + tk::shown_text(s, 60) + "\""; }

// A score is the decimal number the save writes: digits only, 0 up to what an int holds.
std::optional<int> parse_score(std::string_view s) {
  if (s.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(value);
}

bool is_stage(std::string_view s) { return (s.size() == 1 && s[0] >= '1' && s[0] <= '6') || s == "CLEAR!"; }

// Up to `count` lines; a line ends at LF (a CR before it is dropped) or, for the last one, at the end of
// the data. A line that runs past the cut is no value.
std::vector<std::string_view> first_lines(std::string_view data, bool cut, int count) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (static_cast<int>(lines.size()) < count && pos < data.size()) {
    const std::size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos && cut) break;
    const std::size_t end = lf == std::string_view::npos ? data.size() : lf;
    std::string_view line = data.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = lf == std::string_view::npos ? data.size() : lf + 1;
  }
  return lines;
}

}  // namespace

std::variant<RankingTable, std::string> parse_ranking(std::string_view head, bool cut) {
  const std::string prefix = std::string(kFileName) + ": ";
  const std::vector<std::string_view> lines = first_lines(head, cut, kValues);
  if (static_cast<int>(lines.size()) < kValues) {
    const std::string counted = std::to_string(lines.size()) + " of " + std::to_string(kValues) + " values";
    if (cut) return prefix + "its first MiB holds only " + counted + "; it is no ranking file";
    return prefix + "the file ends after " + counted;
  }

  RankingTable table;
  for (int i = 0; i < kv::rank_rows; ++i) {
    const int name_line = 3 * i + 1;
    // Names are kept exactly as stored, blanks included, so that "AB  " comes back as it was saved.
    table.names[i] = std::string(lines[3 * i]);
    const std::string_view score_text = trim_blanks(lines[3 * i + 1]);
    const std::optional<int> score_value = parse_score(score_text);
    if (!score_value) {
      return std::string(kFileName) + " line " + std::to_string(name_line + 1) + ": score " +
             quoted(score_text) + " is not a whole number from 0 to " + std::to_string(INT_MAX);
    }
    table.scores[i] = *score_value;
    const std::string_view stage_text = trim_blanks(lines[3 * i + 2]);
    if (!is_stage(stage_text)) {
      return std::string(kFileName) + " line " + std::to_string(name_line + 2) + ": stage " +
             quoted(stage_text) + " is not one of 1 to 6 or CLEAR!";
    }
    table.stages[i] = std::string(stage_text);
  }
  return table;
}

std::string ranking_text(const RankingTable& table) {
  std::string text;
  for (int i = 0; i < kv::rank_rows; ++i) {
    text += table.names[i] + "\r\n";
    text += std::to_string(table.scores[i]) + "\r\n";
    text += table.stages[i] + "\r\n";
  }
  return text;
}

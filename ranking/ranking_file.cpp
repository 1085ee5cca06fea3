// ranking.txt: fifteen lines, name, score and stage of each of the five entries, best first, each line
// ended by CR LF. The program never creates the file; a missing or damaged one stops it with a message
// that says what is wrong, and the file is left as it was.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/form1.h"
#include "toolkit/text_file.h"

namespace {

constexpr const char* kFileName = "ranking.txt";
constexpr int kValues = 15;
// Fifteen lines of a table fit many times over; a huge file cannot stall the game.
constexpr std::size_t kMaxBytes = 1 << 20;

std::string_view trim_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// A line as it may appear in a message: printable ASCII as it is, other bytes as \xNN, cut when long.
std::string quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (s.size() > kShown) out += "...";
  return out + "\"";
}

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

struct Head {
  std::string data;
  bool cut = false;  // the file goes on past kMaxBytes
};

// The first kMaxBytes of the file, or the reason it cannot be read. (tk::read_file refuses a file past
// its cap; here the head of a long file is enough, since nothing after the fifteenth line counts.)
std::optional<std::string> read_head(const std::string& path, Head& head) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return "file not found";
  if (st.type() == fs::file_type::none) return "cannot be read: " + ec.message();
  if (!fs::is_regular_file(st)) return "cannot be read: it is not a file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be opened for reading";
  head.data.assign(kMaxBytes + 1, '\0');
  in.read(head.data.data(), static_cast<std::streamsize>(head.data.size()));
  if (in.bad()) return "cannot be read";
  head.data.resize(static_cast<std::size_t>(in.gcount()));
  head.cut = head.data.size() > kMaxBytes;
  if (head.cut) head.data.resize(kMaxBytes);
  return std::nullopt;
}

// Up to `count` lines; a line ends at LF (a CR before it is dropped) or, for the last one, at the end of
// the file. A line that runs past the cut is no value.
std::vector<std::string_view> first_lines(const Head& head, int count) {
  const std::string_view data = head.data;
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (static_cast<int>(lines.size()) < count && pos < data.size()) {
    const std::size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos && head.cut) break;
    const std::size_t end = lf == std::string_view::npos ? data.size() : lf;
    std::string_view line = data.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = lf == std::string_view::npos ? data.size() : lf + 1;
  }
  return lines;
}

}  // namespace

void Form1::prog_rankingread() {
  sys.chdir_program_folder();
  const std::string prefix = std::string(kFileName) + ": ";
  Head head;
  if (auto failure = read_head(sys.resolve(kFileName), head)) sys.fatal(prefix + *failure);

  const std::vector<std::string_view> lines = first_lines(head, kValues);
  if (static_cast<int>(lines.size()) < kValues) {
    const std::string counted = std::to_string(lines.size()) + " of " + std::to_string(kValues) + " values";
    if (head.cut) sys.fatal(prefix + "its first MiB holds only " + counted + "; it is no ranking file");
    sys.fatal(prefix + "the file ends after " + counted);
  }

  // Checked whole before the table changes.
  std::string names[5], stages[5];
  int scores[5] = {};
  for (int i = 0; i < 5; ++i) {
    const int name_line = 3 * i + 1;
    // Names are kept exactly as stored, blanks included, so that "AB  " comes back as it was saved.
    names[i] = std::string(lines[3 * i]);
    const std::string_view score_text = trim_blanks(lines[3 * i + 1]);
    const std::optional<int> score_value = parse_score(score_text);
    if (!score_value) {
      sys.fatal(std::string(kFileName) + " line " + std::to_string(name_line + 1) + ": score " +
                quoted(score_text) + " is not a whole number from 0 to " + std::to_string(INT_MAX));
    }
    scores[i] = *score_value;
    const std::string_view stage_text = trim_blanks(lines[3 * i + 2]);
    if (!is_stage(stage_text)) {
      sys.fatal(std::string(kFileName) + " line " + std::to_string(name_line + 2) + ": stage " +
                quoted(stage_text) + " is not one of 1 to 6 or CLEAR!");
    }
    stages[i] = std::string(stage_text);
  }
  for (int i = 0; i < 5; ++i) {
    rankname[i] = names[i];
    rankscore[i] = scores[i];
    rankstage[i] = stages[i];
  }
}

void Form1::prog_rankingsave() {
  // A visit that ranked nobody in leaves the file untouched.
  if (rankin >= 5) return;
  std::string text;
  for (int i = 0; i < 5; ++i) {
    text += rankname[i] + "\r\n";
    text += std::to_string(rankscore[i]) + "\r\n";
    text += rankstage[i] + "\r\n";
  }
  // Written whole beside the old file and renamed over it: a failed save never leaves a short table.
  if (auto failure = tk::write_file_atomic(sys.resolve(kFileName), text)) {
    sys.fatal(std::string(kFileName) + ": the table could not be saved: " + *failure);
  }
}

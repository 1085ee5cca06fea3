// ranking.txt: fifteen lines, name, score and stage of each of the five entries, best first, each line
// ended by CR LF. The program never creates the file; a missing or damaged one stops it with a message
// that says what is wrong, and the file is left as it was.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "ranking/ranking_parse.h"
#include "shell/form1.h"
#include "toolkit/text_file.h"

namespace {

constexpr const char* kFileName = "ranking.txt";
// Fifteen lines of a table fit many times over; a huge file cannot stall the game.
constexpr std::size_t kMaxBytes = 1 << 20;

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

}  // namespace

void Form1::prog_rankingread() {
  sys.chdir_program_folder();
  Head head;
  if (auto failure = read_head(sys.resolve(kFileName), head))
    sys.fatal(std::string(kFileName) + ": " + *failure);
  // Checked whole before the table changes.
  const std::variant<RankingTable, std::string> parsed = parse_ranking(head.data, head.cut);
  if (const auto* message = std::get_if<std::string>(&parsed)) sys.fatal(*message);
  const RankingTable& table = std::get<RankingTable>(parsed);
  for (int i = 0; i < kv::rank_rows; ++i) {
    rankname[i] = table.names[i];
    rankscore[i] = table.scores[i];
    rankstage[i] = table.stages[i];
  }
}

void Form1::prog_rankingsave() {
  // A visit that ranked nobody in leaves the file untouched.
  if (rankin >= kv::rank_rows) return;
  RankingTable table;
  for (int i = 0; i < kv::rank_rows; ++i) {
    table.names[i] = rankname[i];
    table.scores[i] = rankscore[i];
    table.stages[i] = rankstage[i];
  }
  // Written whole beside the old file and renamed over it (over its own bytes in a folder the player may not
  // write): a failed save never leaves a short table.
  if (auto failure = tk::write_file_atomic(sys.resolve(kFileName), ranking_text(table))) {
    sys.fatal(std::string(kFileName) + ": the table could not be saved: " + *failure);
  }
}

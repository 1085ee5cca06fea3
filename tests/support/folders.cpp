#include "tests/support/folders.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& what) {
  std::string name = "/tmp/kostrave-" + what + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + name);
  path = name;
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path(std::move(other.path)) { other.path.clear(); }

TempFolder::~TempFolder() {
  if (path.empty()) return;
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

void copy_assets(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(fs::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
  }
}

ProgramFolder::ProgramFolder(const std::vector<std::string>& remove) : folder_("run") {
  fs::copy_file(KOSTRAVE_PROGRAM, folder_.file("kostrave"));
  copy_assets(folder_.path);
  for (const auto& bare_name : remove) fs::remove(folder_.file(bare_name));
}

void ProgramFolder::write(const std::string& bare_name, const std::string& bytes) const {
  std::ofstream(file(bare_name), std::ios::binary | std::ios::trunc) << bytes;
}

std::string ProgramFolder::read(const std::string& bare_name) const {
  std::ifstream in(file(bare_name), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

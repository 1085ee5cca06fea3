#include "tests/support/folders.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/cleanup.h"

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& what) {
  std::string name = "/tmp/kostrave-" + what + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + name);
  path = name;
  cleanup_handle_ = remember_folder(path);
}

TempFolder::TempFolder(TempFolder&& other) noexcept
    : path(std::move(other.path)), cleanup_handle_(other.cleanup_handle_), kept_(other.kept_) {
  other.path.clear();
  other.cleanup_handle_ = -1;
}

void TempFolder::keep() {
  if (path.empty() || kept_) return;
  std::ofstream(file(kKeptMark)) << "kept after a failed check; remove it when done\n";
  forget_folder(cleanup_handle_);
  cleanup_handle_ = -1;
  kept_ = true;
}

TempFolder::~TempFolder() {
  if (path.empty() || kept_) return;
  forget_folder(cleanup_handle_);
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

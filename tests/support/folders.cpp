/*
 * Makes uniquely named folders under /tmp and fills some with a runnable copy of the program. A
 * TempFolder registers its root for cleanup as soon as it exists, and its destructor or keep(),
 * whichever comes first, ends that registration. An empty root_ marks an object that owns no
 * folder. ProgramFolder holds one TempFolder, and its reads, writes and link all work inside it.
 */
#include "tests/support/folders.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/cleanup.h"

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& what, const std::string& inner) {
  std::string name = "/tmp/kostrave-" + what + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + name);
  root_ = name;
  // Registered before the inner folder is made: if that step throws, no destructor runs for this
  // object.
  cleanup_handle_ = remember_folder(root_);
  path = inner.empty() ? root_ : root_ + "/" + inner;
  if (!inner.empty()) fs::create_directory(path);
}

TempFolder::TempFolder(TempFolder&& other) noexcept
    : path(std::move(other.path)),
      root_(std::move(other.root_)),
      cleanup_handle_(other.cleanup_handle_),
      kept_(other.kept_) {
  // Cleared by hand, since a moved-from string need not be empty, and the destructor would then
  // delete the new owner's folder.
  other.path.clear();
  other.root_.clear();
  other.cleanup_handle_ = -1;
}

void TempFolder::keep() {
  if (root_.empty() || kept_) return;
  std::ofstream(root_ + "/" + kKeptMark) << "kept after a failed check; remove it when done\n";
  forget_folder(cleanup_handle_);
  cleanup_handle_ = -1;
  kept_ = true;
}

TempFolder::~TempFolder() {
  if (root_.empty() || kept_) return;
  forget_folder(cleanup_handle_);
  std::error_code ec;
  // remove_all cannot empty a folder its owner may not write or search. Errors go to ec because a
  // destructor must not throw.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

void copy_assets(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(fs::path(KOSTRAVE_SOURCE_DIR) / "assets")) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
  }
}

ProgramFolder::ProgramFolder(const std::vector<std::string>& remove, const std::string& folder_name)
    : folder_("run", folder_name), named_(!folder_name.empty()) {
  fs::copy_file(KOSTRAVE_PROGRAM, folder_.file("kostrave"));
  copy_assets(folder_.path);
  for (const auto& bare_name : remove) fs::remove(folder_.file(bare_name));
}

std::string ProgramFolder::program_by_link() const {
  if (!named_) return program();
  const fs::path link = fs::path(folder_.root()) / "program-link";
  std::error_code ec;
  // Made on the first call and reused by later ones.
  if (!fs::exists(link, ec)) fs::create_directory_symlink(folder_.path, link, ec);
  return (link / "kostrave").string();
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

// Folders for tests and benchmarks: a fresh folder under /tmp that goes away again, and the built program
// in a program folder of its own (a copy of the executable and the shipped files), run as the player does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// /tmp/kostrave-<what>-<pid>-XXXXXX, removed again with everything in it, also when the run is cut short
// (see cleanup.h). Permissions are given back first, for the tests that take them away. With `inner`, path
// is a folder of that name (any bytes) inside it.
struct TempFolder {
  explicit TempFolder(const std::string& what, const std::string& inner = "");
  ~TempFolder();
  TempFolder(TempFolder&& other) noexcept;  // the folder goes with it
  TempFolder& operator=(TempFolder&&) = delete;

  std::string file(const std::string& bare_name) const { return path + "/" + bare_name; }

  // Leaves the folder where it is for a person to look at, past this object and past later runs.
  void keep();

  std::string path;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  int cleanup_handle_ = -1;
  bool kept_ = false;
};

// Copies the shipped files of assets/ (not the pictures compiled into the program) into `folder`.
void copy_assets(const std::string& folder);

// The executable and the shipped files beside it, less the files in `remove` (bad-input tests), in a folder
// named `folder_name` (any bytes) when one is given.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::vector<std::string>& remove = {}, const std::string& folder_name = "");

  std::filesystem::path path() const { return folder_.path; }
  std::string file(const std::string& bare_name) const { return folder_.file(bare_name); }
  std::string program() const { return file("kostrave"); }
  // A way to the program whose path is plain ASCII, for QProcess, which takes a QString: a link beside a
  // named folder. The program still finds its folder by its own name, through the link.
  std::string program_by_link() const;

  void write(const std::string& bare_name, const std::string& bytes) const;
  std::string read(const std::string& bare_name) const;

 private:
  TempFolder folder_;
  bool named_ = false;
};

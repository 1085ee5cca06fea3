/*
 * Turns bare file names into paths under a current folder that starts as the program folder.
 */
#include "toolkit/platform.h"

#include <utility>

namespace tk {

Platform::Platform(std::string program_folder)
    : program_folder_(std::move(program_folder)), current_folder_(program_folder_) {}

Platform::~Platform() = default;

std::string Platform::resolve(const std::string& bare_name) const {
  if (!bare_name.empty() && bare_name.front() == '/') return bare_name;
  if (current_folder_.empty()) return bare_name;
  // Avoids a doubled slash: "/games/" and "/games" both give "/games/a.bmp".
  if (current_folder_.back() == '/') return current_folder_ + bare_name;
  return current_folder_ + "/" + bare_name;
}

}  // namespace tk

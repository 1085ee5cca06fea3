/*
 * Turns a thrown tk::FatalError into its text.
 */
#include "tests/support/fatal_message.h"

#include "toolkit/virtual/virtual_platform.h"

std::string fatal_message_of(const std::function<void()>& fn) {
  try {
    // Exceptions of other types reach the caller.
    fn();
  } catch (const tk::FatalError& e) {
    return e.what();
  }
  return "";
}

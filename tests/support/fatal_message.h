// What a fatal fault says.
#pragma once

#include <functional>
#include <string>

// The message of the fatal error that `fn` ends with, or "" when it ends without one.
std::string fatal_message_of(const std::function<void()>& fn);

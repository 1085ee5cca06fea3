// Tests of file permissions: root writes through any mode, so such a test runs as a user that modes bind.
#pragma once

#include <functional>
#include <string>

// Runs fn in a child process as a user that file modes bind (nobody, when we are root) and hands back what
// it returned, or a text that says why the child could not run it.
std::string as_player(const std::function<std::string()>& fn);

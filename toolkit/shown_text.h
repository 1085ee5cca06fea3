// Text from outside (a file's line, a path) made safe to put before a player, on a terminal or in a box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// `text` with every byte that could act rather than show written as \xNN: control characters, DEL, the
// C1 controls, invisible format marks that reorder or hide text, and bytes that are no valid UTF-8. The
// rest (printable ASCII and UTF-8 characters) stays as it is, so the result is valid UTF-8. When the
// result would pass `max_chars` characters it is cut there and "..." follows. Shown text passes through
// unchanged.
std::string shown_text(std::string_view text, std::size_t max_chars = std::string_view::npos);

}  // namespace tk

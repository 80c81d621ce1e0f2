#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

// Length of the UTF-8 sequence at bytes[i], 0 when no valid one starts there (a stray continuation
// byte, an overlong form, a surrogate, beyond U+10FFFF, cut off by the end).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t i);

// The text as a message may quote it: every control character (C0, DEL, C1) and every byte that is no
// part of valid UTF-8 shown as an escape such as "\x1B", so that a value from a file or a command line
// cannot drive the terminal or the window that shows the message. Everything else stays as it is.
std::string VisibleControls(std::string_view text);

} // namespace kw

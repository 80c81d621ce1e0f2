#pragma once

#include <string>
#include <string_view>

// The wide-character API takes UTF-16; the OS layer speaks UTF-8.
namespace kw::os::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The error code the callers of the OS layer know: 2 for a missing file or folder, 5 for everything
// else, in particular a sharing or lock violation (another process holds the file).
int CallerError(unsigned long systemError);

} // namespace kw::os::win32

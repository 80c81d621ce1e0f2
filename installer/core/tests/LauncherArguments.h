#pragma once
// Runs on POSIX with python3-gi: how a desktop environment reads a launcher.

#include "installer/core/ShortcutScript.h"

#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kw::installer {

// The arguments a desktop environment starts for a launcher's group, as GLib reads them: the Exec value
// unescaped by GKeyFile, split by g_shell_parse_argv, then "%%" made "%" (any other field code fails).
inline std::optional<std::vector<std::string>> StartedArguments(const std::string& launcher,
                                                                const std::string& group) {
    static constexpr char kReader[] = R"(
import sys
from gi.repository import GLib
entry = GLib.KeyFile()
entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
ok, argv = GLib.shell_parse_argv(entry.get_string(sys.argv[2], "Exec"))
for argument in argv:
    parts = argument.split("%%")
    if any("%" in part for part in parts):
        sys.exit(3)
    sys.stdout.buffer.write("%".join(parts).encode() + b"\0")
)";
    const std::string command = "/usr/bin/python3 -c " + ShellQuoted(kReader) + " " + ShellQuoted(launcher) +
                                " " + ShellQuoted(group);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    for (std::size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
        arguments.push_back(output.substr(start, end - start));
    }
    return arguments;
}

} // namespace kw::installer

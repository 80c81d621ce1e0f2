#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::cli {

enum class Command { None, List, Add, Import, Pdf, Vehicles, Verify, Journal };

// The command line of kilometerwart-cli, checked for form only: the values of a trip are left to the
// entry rules.
struct Arguments {
    Command command = Command::None;
    bool help = false; // --help: show the help of the command (or of the program)
    std::optional<std::string> dataFolder;
    int vehicle = 0; // 1 to 4; 0 where the option is optional and missing
    int year = 0;
    std::string checkValue; // verify --pruefwert: the 16 hex digits, lower case
    std::string date, start, end, text1, text2;
    std::string file; // import: the CSV file; pdf: the PDF to write
};

struct ParseResult {
    Arguments arguments;
    std::string error; // empty when the command line is well-formed; else the German message
};

// args without the program name.
ParseResult ParseArguments(const std::vector<std::string>& args);

// "list", "add", ...; empty for Command::None.
std::string_view CommandName(Command command);

// The help text of a command, or of the program for Command::None.
std::string HelpText(Command command);

} // namespace kw::cli

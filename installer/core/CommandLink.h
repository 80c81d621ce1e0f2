#pragma once

#include <string>
#include <string_view>

namespace kw::installer {

// The command-line companion, installed as payload 3 beside the program.
std::string_view CommandLineToolName();

enum class LinkResult {
    Made,    // the link points at the program folder's copy
    NoTool,  // the program folder holds no copy (an installer file with two payloads)
    Foreign, // a file that is not our link already has the name: it stays
    NotMade, // the folder or the link cannot be created
};

// Puts a link to the program folder's kilometerwart-cli into binFolder (~/.local/bin), creating the
// folder when missing. A link there that leads into an installation of ours is replaced; anything else
// under that name is left as it is. programFolder ends with its separator.
LinkResult LinkCommandLineTool(const std::string& programFolder, const std::string& binFolder);

} // namespace kw::installer

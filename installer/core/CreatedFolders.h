#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kw::installer {

// Values of the uninstall entry that tell the uninstall what the installation made beyond its two
// folders: the folders (one a line, deepest first) and the hive file.
constexpr std::string_view kCreatedFoldersValue = "AngelegteOrdner";
constexpr std::string_view kCreatedHiveValue = "AngelegteDatei";

// For each target folder, the folder itself and those above it that do not exist yet: what creating the
// target makes. Deepest first, each once.
std::vector<std::string> MissingFolders(const std::vector<std::string>& targets);

// The folders of an earlier record and the new ones that exist now, one a line, deepest first; an
// earlier installation made what a later one finds.
std::string CreatedFoldersRecord(std::string_view earlier, const std::vector<std::string>& missing);

} // namespace kw::installer

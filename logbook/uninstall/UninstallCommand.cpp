#include "logbook/uninstall/UninstallCommand.h"

namespace kw {
namespace {

constexpr std::string_view kProgramMarker = "Path1=";
constexpr std::string_view kDataMarker = "Path2=";

std::string FolderOf(std::string_view value, char separator) {
    // A quoted argument leaves its closing quote here, and the next one its opening quote.
    const auto last = value.find_last_not_of(" \"");
    value = last == std::string_view::npos ? std::string_view{} : value.substr(0, last + 1);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
    }
    if (!value.empty() && value.back() == separator) {
        value.remove_suffix(1);
    }
    return std::string(value);
}

} // namespace

UninstallFolders ParseUninstallFolders(std::string_view commandTail, char separator) {
    // All of it, however long: a cut data folder would name a folder above the real one.
    const std::string_view text = commandTail;
    const auto program = text.find(kProgramMarker);
    const auto data = text.find(kDataMarker);
    UninstallFolders folders;
    if (data != std::string_view::npos) {
        folders.dataFolder = FolderOf(text.substr(data + kDataMarker.size()), separator);
    }
    if (program != std::string_view::npos && (data == std::string_view::npos || program < data)) {
        const auto begin = program + kProgramMarker.size();
        const auto end = data == std::string_view::npos ? text.size() : data;
        folders.programFolder = FolderOf(text.substr(begin, end - begin), separator);
    }
    return folders;
}

} // namespace kw

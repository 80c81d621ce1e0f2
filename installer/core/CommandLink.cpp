#include "installer/core/CommandLink.h"

#include "installer/core/InstallNames.h"

#include <filesystem>
#include <system_error>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// A link to a kilometerwart-cli in a folder that holds an uninstall template: what an installation of
// ours made. A link whose target is gone is no longer known to be ours.
bool IsOurLink(const fs::path& link) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error))) {
        return false;
    }
    fs::path target = fs::read_symlink(link, error);
    if (error || target.filename() != PathOf(std::string(CommandLineToolName()))) {
        return false;
    }
    if (target.is_relative()) {
        target = link.parent_path() / target;
    }
    return fs::is_regular_file(target, error) &&
           fs::is_regular_file(target.parent_path() / PathOf(std::string(PayloadName(2))), error);
}

} // namespace

std::string_view CommandLineToolName() {
    return PayloadName(3);
}

LinkResult LinkCommandLineTool(const std::string& programFolder, const std::string& binFolder) {
    std::error_code error;
    const fs::path tool = PathOf(programFolder + std::string(CommandLineToolName()));
    if (!fs::is_regular_file(tool, error)) {
        return LinkResult::NoTool;
    }
    const fs::path folder = PathOf(binFolder);
    const fs::path link = folder / PathOf(std::string(CommandLineToolName()));
    fs::create_directories(folder, error);
    if (error) {
        return LinkResult::NotMade;
    }
    if (fs::exists(fs::symlink_status(link, error))) {
        if (!IsOurLink(link)) {
            return LinkResult::Foreign;
        }
        if (!fs::remove(link, error)) {
            return LinkResult::NotMade;
        }
    }
    fs::create_symlink(tool, link, error);
    return error ? LinkResult::NotMade : LinkResult::Made;
}

} // namespace kw::installer

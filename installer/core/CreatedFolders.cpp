#include "installer/core/CreatedFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::size_t Depth(const std::string& folder) {
    return static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/')) +
           static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '\\'));
}

void SortDeepestFirst(std::vector<std::string>& folders) {
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
}

} // namespace

std::vector<std::string> MissingFolders(const std::vector<std::string>& targets) {
    std::vector<std::string> missing;
    for (const std::string& target : targets) {
        if (target.empty()) {
            continue;
        }
        std::error_code error;
        for (fs::path folder = PathOf(target).lexically_normal(); folder.has_relative_path();
             folder = folder.parent_path()) {
            if (!folder.has_filename()) {
                folder = folder.parent_path(); // a trailing separator
            }
            if (fs::exists(fs::symlink_status(folder, error))) {
                break;
            }
            const std::string text = TextOf(folder);
            if (std::find(missing.begin(), missing.end(), text) == missing.end()) {
                missing.push_back(text);
            }
        }
    }
    SortDeepestFirst(missing);
    return missing;
}

std::string CreatedFoldersRecord(std::string_view earlier, const std::vector<std::string>& missing) {
    std::vector<std::string> folders;
    for (std::size_t start = 0; start < earlier.size();) {
        const std::size_t end = std::min(earlier.find('\n', start), earlier.size());
        if (end > start) {
            folders.emplace_back(earlier.substr(start, end - start));
        }
        start = end + 1;
    }
    std::error_code error;
    for (const std::string& folder : missing) {
        if (fs::is_directory(PathOf(folder), error) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    SortDeepestFirst(folders);
    std::string record;
    for (const std::string& folder : folders) {
        record += (record.empty() ? "" : "\n") + folder;
    }
    return record;
}

} // namespace kw::installer

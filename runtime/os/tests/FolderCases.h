#pragma once

#include "runtime/os/FitFolders.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kw::testing {

// One table of folders for the installer and the uninstall mode, which must refuse the same ones for
// the same reason. In a case's folder @ stands for a sandbox and ~ for the home folder in it, as
// MakeFolderSandbox lays them out.
enum class FolderFit { Fit, Unfit, HoldsHome, HoldsMarker };

struct FolderCase {
    const char* label;
    std::string folder;
    FolderFit fit;
};

inline std::vector<FolderCase> FolderCases() {
    return {
        {"below_home", "~/.local/opt/Kilometerwart", FolderFit::Fit},
        {"elsewhere", "@/opt/Kilometerwart", FolderFit::Fit},
        {"home", "~", FolderFit::HoldsHome},
        {"home_with_separator", "~/", FolderFit::HoldsHome},
        {"above_home", "@/home", FolderFit::HoldsHome},
        {"link_to_home", "@/zuhause", FolderFit::HoldsHome},
        {"link_to_the_root", "@/wurzel", FolderFit::Unfit},
        {"relative", "opt/Kilometerwart", FolderFit::Unfit},
        {"climbing", "@/opt/../opt/Kilometerwart", FolderFit::Unfit},
        {"line_break", "@/Kilometer\nWart", FolderFit::Unfit},
        {"tab", "@/Kilometer\tWart", FolderFit::Unfit},
        {"program_marker", "@/Path1=/Kilometerwart", FolderFit::HoldsMarker},
        {"data_marker", "@/opt/Path2=Kilometerwart", FolderFit::HoldsMarker},
    };
}

// The home folder @/home/anna, which the caller makes the user's; @/zuhause leads to it, @/wurzel to
// the root. The home folder's path comes back.
inline std::string MakeFolderSandbox(const std::filesystem::path& sandbox) {
    const std::filesystem::path home = sandbox / "home" / "anna";
    std::filesystem::create_directories(home);
    std::filesystem::create_directory_symlink(home, sandbox / "zuhause");
    std::filesystem::create_directory_symlink("/", sandbox / "wurzel");
    return home.string();
}

inline std::string ExpandFolder(const std::string& folder, const std::string& sandbox,
                                const std::string& home) {
    if (!folder.empty() && folder[0] == '@') {
        return sandbox + folder.substr(1);
    }
    if (!folder.empty() && folder[0] == '~') {
        return home + folder.substr(1);
    }
    return folder;
}

// What the rules say to the folder in the role of the program folder or of the data folder.
inline os::FolderRefusal ExpectedRefusal(FolderFit fit, bool programFolder) {
    switch (fit) {
    case FolderFit::Fit:
        return os::FolderRefusal::None;
    case FolderFit::Unfit:
        return programFolder ? os::FolderRefusal::ProgramFolderUnfit : os::FolderRefusal::DataFolderUnfit;
    case FolderFit::HoldsHome:
        return os::FolderRefusal::FolderAboveHome;
    case FolderFit::HoldsMarker:
        return os::FolderRefusal::FolderNameHasMarker;
    }
    return os::FolderRefusal::None;
}

} // namespace kw::testing

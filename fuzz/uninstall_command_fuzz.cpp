// Links: kw_uninstall
// Arbitrary bytes as the uninstall command tail: the parse stays within the text it was given, and the
// folder check never lets an empty, relative or root folder, or one with a control character, through
// to the script that deletes.
#include "fuzz/FuzzSupport.h"
#include "logbook/uninstall/UninstallCommand.h"
#include "logbook/uninstall/UninstallRefusal.h"
#include "runtime/os/FitFolders.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Unfit(const std::string& folder, char separator) {
    for (const char c : folder) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return true;
        }
    }
    return folder.size() <= 3 || (separator == '/' && folder.front() != '/');
}

void Check(std::string_view tail, char separator) {
    const kw::UninstallFolders folders = kw::ParseUninstallFolders(tail, separator);
    kw::fuzz::Require(folders.programFolder.size() <= tail.size() &&
                      folders.dataFolder.size() <= tail.size());
    const kw::os::FolderRefusal refusal =
        kw::os::CheckFolders(folders.programFolder, folders.dataFolder, "/home/nutzer", separator);
    if (refusal == kw::os::FolderRefusal::None) {
        kw::fuzz::Require(!Unfit(folders.programFolder, separator) && !Unfit(folders.dataFolder, separator));
    } else {
        kw::fuzz::Require(!kw::RefusalNotice(refusal).a.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view tail(reinterpret_cast<const char*>(data), size);
    Check(tail, '/');
    Check(tail, '\\');
    return 0;
}

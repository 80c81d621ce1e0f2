#include "logbook/uninstall/UninstallRefusal.h"

#include <string>

namespace kw {

Notice RefusalNotice(os::FolderRefusal refusal) {
    if (refusal == os::FolderRefusal::None) {
        return {};
    }
    return MiddleNotice("Deinstallation nicht möglich:", std::string(os::FolderRefusalReason(refusal)));
}

} // namespace kw

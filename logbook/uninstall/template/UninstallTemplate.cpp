#include "logbook/uninstall/template/UninstallTemplate.h"

namespace kw {

std::string_view WindowsUninstallTemplate() {
    static constexpr std::string_view text = "@del %2\\*.d* >NUL\r\n"
                                             "@del %1\\*.i* >NUL\r\n"
                                             "@del %1\\*.e* >NUL\r\n"
                                             "@cd\\\r\n"
                                             "@rd %1\r\n"
                                             "@rd %2\r\n"
                                             "@echo **********************************************\r\n"
                                             "@echo **********************************************\r\n"
                                             "@echo ***                                        ***\r\n"
                                             "@echo ***      Deinstallation abgeschlossen      ***\r\n"
                                             "@echo ***                                        ***\r\n"
                                             "@echo **********************************************\r\n"
                                             "@echo **********************************************\r\n"
                                             "@echo . \r\n"
                                             "@echo . \r\n"
                                             "@echo .        nachfolgende Fehlermeldung\r\n"
                                             "@echo .        ist nicht von Bedeutung!\r\n"
                                             "@echo .\r\n"
                                             "@echo . \r\n"
                                             "@del C:\\UnInst.bat\r\n";
    static_assert(text.size() == 600);
    return text;
}

// Deletes exactly what the program and the installer put there, each path quoted, so that no folder
// value can widen a pattern to a whole tree. Both folders are removed only when empty.
std::string_view PosixUninstallTemplate() {
    static constexpr std::string_view text =
        "#!/bin/sh\n"
        "# Removes Mein Kilometer-Wart: $1 is the program folder, $2 the data folder.\n"
        "[ -n \"$1\" ] && [ -n \"$2\" ] && [ \"$1\" != / ] && [ \"$2\" != / ] || exit 1\n"
        "rm -f -- \"$2/Kilometerwart.dat\" \"$2/Kilometerwart.dat-wal\" \"$2/Kilometerwart.dat-shm\" "
        "\"$2/Kilometerwart.dat-journal\" \"$2/Kilometerwart.dat-new\" \"$2/Para.dat\" "
        "\"$2/Para.dat-journal\"\n"
        "rm -f -- \"$1/Kilometerwart\" \"$1/UnInst.int\" \"$1/Kilometerwart.png\" \"$1/Kilometerwart.svg\"\n"
        "cd /\n"
        "rmdir -- \"$1\" 2>/dev/null\n"
        "rmdir -- \"$2\" 2>/dev/null\n"
        "echo '**********************************************'\n"
        "echo '**********************************************'\n"
        "echo '***                                        ***'\n"
        "echo '***      Deinstallation abgeschlossen      ***'\n"
        "echo '***                                        ***'\n"
        "echo '**********************************************'\n"
        "echo '**********************************************'\n"
        "rm -f -- \"$0\"\n";
    return text;
}

std::string_view PlatformUninstallTemplate() {
#ifdef _WIN32
    return WindowsUninstallTemplate();
#else
    return PosixUninstallTemplate();
#endif
}

} // namespace kw

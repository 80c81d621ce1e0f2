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

// Deletes exactly what the program and the installer put there: every path is quoted, and the only
// patterns are the side files of the two data files, so no folder value can widen a deletion to a whole
// tree. Both folders are removed only when empty. Refuses folders that are not absolute or are "/".
std::string_view PosixUninstallTemplate() {
    static constexpr std::string_view text =
        "#!/bin/sh\n"
        "# Removes Mein Kilometer-Wart: $1 is the program folder, $2 the data folder.\n"
        "case \"$1\" in /?*) ;; *) exit 1 ;; esac\n"
        "case \"$2\" in /?*) ;; *) exit 1 ;; esac\n"
        "rm -f -- \"$2/Kilometerwart.dat\" \"$2\"/Kilometerwart.dat-* \"$2/Para.dat\" \"$2\"/Para.dat-* "
        "\"$2/Start.inf\"\n"
        "rm -f -- \"$1/Kilometerwart\" \"$1/UnInst.int\" \"$1/Kilometerwart.svg\" \"$1/Shortcut.sh\"\n"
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
        "rm -f -- \"$0\"\n"
        "rmdir -- \"${0%/*}\" 2>/dev/null\n"
        "exit 0\n";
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

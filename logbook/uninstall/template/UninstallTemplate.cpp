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
// tree. Both folders are removed only when empty. Each folder counts as the file system resolves it,
// links followed, so that no spelling ("//", "/..", a link) passes the root, the home folder or a folder
// above it; any of those, a relative folder or one with a control character stops the script before it
// deletes anything. A folder that cannot be entered has nothing of ours to delete.
std::string_view PosixUninstallTemplate() {
    static constexpr std::string_view text =
        "#!/bin/sh\n"
        "# Removes Mein Kilometer-Wart: $1 is the program folder, $2 the data folder.\n"
        "refuse() {\n"
        "  printf 'Deinstallation abgebrochen: Der Ordner \"%s\" ist unzul\xC3\xA4ssig.\\n' \"$1\" >&2\n"
        "  exit 1\n"
        "}\n"
        "# Control characters are told by bytes, whatever the user's locale.\n"
        "LC_ALL=C\n"
        "export LC_ALL\n"
        "# The slash after pwd keeps a name that ends in a line break whole.\n"
        "home=\n"
        "if [ -n \"$HOME\" ]; then\n"
        "  home=$(cd -P -- \"$HOME\" 2>/dev/null && pwd -P && echo /) && home=${home%?/} || home=\n"
        "fi\n"
        "resolve() {\n"
        "  case \"$1\" in /?*) ;; *) refuse \"$1\" ;; esac\n"
        "  case \"$1\" in *[[:cntrl:]]*) refuse \"$1\" ;; esac\n"
        "  resolved=$(cd -P -- \"$1\" 2>/dev/null && pwd -P && echo /) || { resolved=; return 0; }\n"
        "  resolved=${resolved%?/}\n"
        "  case \"$resolved\" in /|//) refuse \"$1\" ;; esac\n"
        "  if [ -n \"$home\" ]; then\n"
        "    case \"$home/\" in \"$resolved\"/*) refuse \"$1\" ;; esac\n"
        "  fi\n"
        "}\n"
        "resolve \"$1\"\n"
        "program=$resolved\n"
        "resolve \"$2\"\n"
        "data=$resolved\n"
        "if [ -n \"$data\" ]; then\n"
        "  rm -f -- \"$data/Kilometerwart.dat\" \"$data\"/Kilometerwart.dat-* \"$data/Para.dat\" "
        "\"$data\"/Para.dat-* "
        "\"$data/Start.inf\"\n"
        "fi\n"
        "# The companion's link goes only while it leads into this program folder.\n"
        "link=$HOME/.local/bin/kilometerwart-cli\n"
        "if [ -n \"$program\" ] && [ -n \"$home\" ] && [ -L \"$link\" ]; then\n"
        "  target=$(readlink -- \"$link\" && echo /) && target=${target%?/} || target=\n"
        "  case \"$target\" in /*) ;; *) target=$HOME/.local/bin/$target ;; esac\n"
        "  linked=$(cd -P -- \"${target%/*}\" 2>/dev/null && pwd -P && echo /) && linked=${linked%?/} || "
        "linked=\n"
        "  if [ \"${target##*/}\" = kilometerwart-cli ] && [ \"$linked\" = \"$program\" ]; then\n"
        "    rm -f -- \"$link\"\n"
        "  fi\n"
        "fi\n"
        "if [ -n \"$program\" ]; then\n"
        "  rm -f -- \"$program/Kilometerwart\" \"$program/kilometerwart-cli\" \"$program/UnInst.int\" "
        "\"$program/Kilometerwart.svg\" \"$program/Shortcut.sh\"\n"
        "fi\n"
        "cd /\n"
        "# A folder given as a link keeps the link and what it points to.\n"
        "[ -z \"$program\" ] || rmdir -- \"$1\" 2>/dev/null\n"
        "[ -z \"$data\" ] || rmdir -- \"$2\" 2>/dev/null\n"
        "# Whatever else the installation made, named after the two folders deepest first, goes when empty.\n"
        "shift 2\n"
        "for folder do\n"
        "  case \"$folder\" in /?*) rmdir -- \"$folder\" 2>/dev/null ;; esac\n"
        "done\n"
        "echo '**********************************************'\n"
        "echo '**********************************************'\n"
        "echo '***                                        ***'\n"
        "echo '***      Deinstallation abgeschlossen      ***'\n"
        "echo '***                                        ***'\n"
        "echo '**********************************************'\n"
        "echo '**********************************************'\n"
        "# Started from the menu, the uninstall has no terminal to show its end in.\n"
        "if command -v notify-send >/dev/null 2>&1; then\n"
        "  notify-send -- 'Mein Kilometer-Wart' 'Deinstallation abgeschlossen' >/dev/null 2>&1\n"
        "fi\n"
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

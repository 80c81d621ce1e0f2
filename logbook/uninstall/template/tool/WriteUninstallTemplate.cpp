// Writes the uninstall template of the platform into the file named by the only argument, so that the
// installer's build step can append it as a payload.
#include "logbook/uninstall/template/UninstallTemplate.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: write_uninstall_template ZIELDATEI\n");
        return 2;
    }
    const std::string_view text = kw::PlatformUninstallTemplate();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "installer/core/InstallNames.h"

namespace kw::installer {

std::string_view ProgramFileName() {
#ifdef _WIN32
    return "Kilometerwart.exe";
#else
    return "Kilometerwart";
#endif
}

std::string_view PayloadName(std::size_t slot) {
    switch (slot) {
    case 1:
        return ProgramFileName();
    case 2:
        return "UnInst.int";
    case 3:
#ifdef _WIN32
        return "kilometerwart-cli.exe";
#else
        return "kilometerwart-cli";
#endif
    default:
        return {};
    }
}

std::string UninstallString(std::string_view programFolder, std::string_view dataPath) {
    std::string line(programFolder);
    line += ProgramFileName();
    for (const std::string& argument : UninstallArguments(programFolder, dataPath)) {
        line += ' ' + argument;
    }
    return line;
}

std::vector<std::string> UninstallArguments(std::string_view programFolder, std::string_view dataPath) {
    return {"/UnInstall", "Path1=" + std::string(programFolder),
            "Path2=" + std::string(dataPath.empty() ? programFolder : dataPath)};
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end; // continuation bytes belong to the character before
        }
    }
    return text.substr(0, end);
}

} // namespace kw::installer

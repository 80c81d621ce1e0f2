#include "installer/core/StartChecks.h"

#include "installer/core/BlockFile.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kw::installer {

int ErrorCodeOf(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrorAccessDenied;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
        return kErrorSharingViolation;
    default:
        return errnoValue;
    }
}

int LastErrorCode() {
#ifdef _WIN32
    return static_cast<int>(::GetLastError());
#else
    return ErrorCodeOf(errno);
#endif
}

std::string SelfPathFromCommandLine(std::string_view commandLine) {
    std::string line(commandLine);
    if (!line.empty() && line.front() == '"') {
        line.erase(line.find_last_not_of(' ') + 1);
        line.erase(0, 1);
        if (!line.empty()) {
            line.pop_back();
        }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.size() < 4 || line[line.size() - 4] != '.') {
        line += ".EXE";
    }
    return line;
}

bool PassesAdministratorTest(const std::string& windowsFolder) {
    if (windowsFolder.empty()) {
        return true;
    }
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    const std::string name = windowsFolder + separator + "SYSTEM32" + separator + "Test.sys";
    BlockFile test;
    if (test.Create(name)) {
        test.Close();
        RemoveFileNamed(name);
        return true;
    }
    return test.ErrorCode() == kErrorPathNotFound || test.ErrorCode() == kErrorFileNotFound;
}

} // namespace kw::installer

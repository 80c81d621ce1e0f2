#include "logbook/core/base/WriteAccess.h"

#include "logbook/core/base/CommandLine.h"

namespace kw {

std::unique_ptr<os::FileLock> CanOpenForWriting(const std::string& name) {
    return os::LockForWriting(std::string(FirstCharacters(name, 249))).lock;
}

} // namespace kw

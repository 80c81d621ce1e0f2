#include "runtime/os/win32/Win32Os.h"

#include "runtime/os/win32/WideText.h"

#include <windows.h>

namespace kw::os {
namespace win32 {
namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(Widen(path).c_str());
}

bool WriteAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1 << 20));
        DWORD written = 0;
        if (::WriteFile(file, data.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

} // namespace

Win32Os::Win32Os(std::optional<std::string> commandLine) : commandLine_(std::move(commandLine)) {}

bool Win32Os::FileExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Os::RemoveFile(const std::string& path) {
    return ::DeleteFileW(Widen(path).c_str()) != 0;
}

bool Win32Os::CopyFileTo(const std::string& from, const std::string& to) {
    return ::CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE) != 0;
}

std::optional<std::string> Win32Os::ReadWholeFile(const std::string& path) {
    Handle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) == 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, got);
    }
}

bool Win32Os::WriteWholeFile(const std::string& path, std::string_view content) {
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // A temporary file beside the target, flushed and then moved over it: the target holds either the
    // old or the new content.
    const std::wstring target = Widen(path);
    const std::wstring temporary = target + L".kw" + std::to_wstring(::GetCurrentProcessId()) + L"~";
    Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return false;
    }
    const bool written = WriteAll(file.get(), content) && ::FlushFileBuffers(file.get()) != 0;
    if (!file.Close() || !written ||
        ::MoveFileExW(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::int64_t> Win32Os::FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) == 0 ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
}

bool Win32Os::FolderExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32Os::CreateFolder(const std::string& path) {
    const std::wstring wide = Widen(path);
    // Each level in turn; those that exist (the drive, a share) make CreateDirectoryW fail harmlessly.
    for (std::size_t i = 1; i < wide.size(); ++i) {
        if (IsSeparator(wide[i]) && !IsSeparator(wide[i - 1]) && wide[i - 1] != L':') {
            ::CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
        }
    }
    ::CreateDirectoryW(wide.c_str(), nullptr);
    return FolderExists(path);
}

bool Win32Os::RemoveFolder(const std::string& path) {
    return ::RemoveDirectoryW(Widen(path).c_str()) != 0;
}

std::string Win32Os::CurrentFolder() {
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    if (length == 0) {
        return {};
    }
    std::wstring buffer(length, L'\0');
    buffer.resize(::GetCurrentDirectoryW(length, buffer.data()));
    // A drive's root keeps its backslash: "C:" alone would mean the current folder of drive C.
    if (buffer.size() > 3 && IsSeparator(buffer.back())) {
        buffer.pop_back();
    }
    return Narrow(buffer);
}

bool Win32Os::SetCurrentFolder(const std::string& path) {
    return ::SetCurrentDirectoryW(Widen(path).c_str()) != 0;
}

std::string Win32Os::CommandLine() {
    if (commandLine_) {
        return *commandLine_;
    }
    return Narrow(::GetCommandLineW());
}

} // namespace win32

std::unique_ptr<Os> CreateSystemOs() {
    return std::make_unique<win32::Win32Os>();
}

std::unique_ptr<Os> CreateSystemOs(std::string commandLine) {
    return std::make_unique<win32::Win32Os>(std::move(commandLine));
}

} // namespace kw::os

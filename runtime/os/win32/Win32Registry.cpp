#include "runtime/os/win32/WideText.h"
#include "runtime/os/win32/Win32Os.h"

#include <windows.h>

namespace kw::os::win32 {
namespace {

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring KeyBelowRoot(std::string_view key) {
    while (!key.empty() && key.front() == '\\') {
        key.remove_prefix(1);
    }
    while (!key.empty() && key.back() == '\\') {
        key.remove_suffix(1);
    }
    return Widen(key);
}

class Key {
public:
    Key() = default;
    ~Key() {
        if (handle_ != nullptr) {
            ::RegCloseKey(handle_);
        }
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool Open(RegistryRoot root, std::string_view key, REGSAM access) {
        return ::RegOpenKeyExW(RootKey(root), KeyBelowRoot(key).c_str(), 0, access, &handle_) ==
               ERROR_SUCCESS;
    }
    bool Create(RegistryRoot root, std::string_view key, REGSAM access) {
        return ::RegCreateKeyExW(RootKey(root), KeyBelowRoot(key).c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, access, nullptr, &handle_,
                                 nullptr) == ERROR_SUCCESS;
    }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

} // namespace

std::optional<std::string> Win32Os::ReadRegistryValue(RegistryRoot root, std::string_view key,
                                                      std::string_view name) {
    Key opened;
    if (!opened.Open(root, key, KEY_QUERY_VALUE)) {
        return std::nullopt;
    }
    const std::wstring valueName = Widen(name);
    std::wstring buffer(128, L'\0');
    for (;;) {
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LONG rc = ::RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (rc == ERROR_MORE_DATA) {
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return std::nullopt;
        }
        // A value written by another program may lack the terminating zero; one written with it ends there.
        buffer.resize(bytes / sizeof(wchar_t));
        const auto zero = buffer.find(L'\0');
        if (zero != std::wstring::npos) {
            buffer.resize(zero);
        }
        return Narrow(buffer);
    }
}

bool Win32Os::WriteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name,
                                 std::string_view value) {
    Key created;
    if (!created.Create(root, key, KEY_SET_VALUE)) {
        return false;
    }
    const std::wstring text = Widen(value);
    // REG_SZ as the programs store it: the text with its terminating zero.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(created.get(), Widen(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
}

bool Win32Os::DeleteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name) {
    Key opened;
    return opened.Open(root, key, KEY_SET_VALUE) &&
           ::RegDeleteValueW(opened.get(), Widen(name).c_str()) == ERROR_SUCCESS;
}

bool Win32Os::CreateRegistryKey(RegistryRoot root, std::string_view key) {
    Key created;
    return created.Create(root, key, KEY_READ);
}

bool Win32Os::DeleteRegistryKey(RegistryRoot root, std::string_view key) {
    const std::wstring below = KeyBelowRoot(key);
    if (below.empty()) {
        return false; // never the whole root
    }
    return ::RegDeleteTreeW(RootKey(root), below.c_str()) == ERROR_SUCCESS;
}

} // namespace kw::os::win32

#include "runtime/os/Os.h"
#include "runtime/os/win32/WideText.h"
#include "runtime/os/win32/Win32Os.h"

#include <gtest/gtest.h>
#include <random>
#include <windows.h>

namespace kw::os {
namespace {

class Win32Registry : public ::testing::Test {
protected:
    Win32Registry() : key_("SOFTWARE\\Nordak\\KilometerwartTest" + std::to_string(std::random_device{}())) {}
    ~Win32Registry() override { os->DeleteRegistryKey(RegistryRoot::CurrentUser, key_); }

    // The value as the registry holds it: type and bytes.
    std::pair<DWORD, std::wstring> Raw(const char* name) const {
        HKEY key = nullptr;
        EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, win32::Widen(key_).c_str(), 0, KEY_QUERY_VALUE, &key),
                  ERROR_SUCCESS);
        DWORD type = 0;
        DWORD bytes = 0;
        const std::wstring valueName = win32::Widen(name);
        ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &bytes);
        std::wstring data(bytes / sizeof(wchar_t), L'?');
        ::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                           &bytes);
        ::RegCloseKey(key);
        return {type, data};
    }

    void SetRaw(const char* name, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win32::Widen(key_).c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            ::RegSetValueExW(key, win32::Widen(name).c_str(), 0, type, static_cast<const BYTE*>(data), bytes),
            ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

    std::unique_ptr<Os> os = CreateSystemOs();
    std::string key_;
};

TEST_F(Win32Registry, TextsAreStoredAsRegSzWithTheTerminatingZero) {
    ASSERT_TRUE(
        os->WriteRegistryValue(RegistryRoot::CurrentUser, key_, "DisplayName", "Mein Kilometer-Wart"));
    ASSERT_TRUE(os->WriteRegistryValue(RegistryRoot::CurrentUser, key_, "Leer", ""));
    ASSERT_TRUE(os->WriteRegistryValue(RegistryRoot::CurrentUser, key_, "Umlaut", "K\xC3\xB6ln"));
    EXPECT_EQ(Raw("DisplayName"), std::make_pair(DWORD{REG_SZ}, std::wstring(L"Mein Kilometer-Wart\0", 20)));
    EXPECT_EQ(Raw("Leer"), std::make_pair(DWORD{REG_SZ}, std::wstring(L"\0", 1)));
    EXPECT_EQ(Raw("Umlaut"), std::make_pair(DWORD{REG_SZ}, std::wstring(L"K\u00F6ln\0", 5)));
}

TEST_F(Win32Registry, TextsWrittenByOthersAreReadAsTexts) {
    const wchar_t unterminated[] = L"ohne Null";
    SetRaw("Ohne", REG_SZ, unterminated, 9 * sizeof(wchar_t));
    const wchar_t expandable[] = L"%SystemRoot%\\x";
    SetRaw("Erweiterbar", REG_EXPAND_SZ, expandable, sizeof expandable);
    const DWORD number = 7;
    SetRaw("Zahl", REG_DWORD, &number, sizeof number);

    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::CurrentUser, key_, "Ohne"), "ohne Null");
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::CurrentUser, key_, "Erweiterbar"), "%SystemRoot%\\x");
    EXPECT_EQ(os->ReadRegistryValue(RegistryRoot::CurrentUser, key_, "Zahl"), std::nullopt);
}

struct QuoteCase {
    std::string argument;
    std::string quoted;
};

class Win32Quoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Win32Quoting, FollowsTheRuntimesParser) {
    EXPECT_EQ(win32::QuoteArgument(GetParam().argument), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32Quoting,
                         ::testing::Values(QuoteCase{"/UnInstall", "/UnInstall"}, QuoteCase{"", "\"\""},
                                           QuoteCase{"C:\\Mein Ordner\\", "\"C:\\Mein Ordner\\\\\""},
                                           QuoteCase{"C:\\KM\\", "C:\\KM\\"},
                                           QuoteCase{"a\\\"b", "\"a\\\\\\\"b\""}));

} // namespace
} // namespace kw::os

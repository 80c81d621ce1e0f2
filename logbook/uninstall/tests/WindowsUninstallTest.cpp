// The uninstall mode on Windows itself: sharing modes, file attributes, the registry and the command
// processor. Only on Windows (and under wine).
#ifdef _WIN32
#include "logbook/uninstall/UninstallMode.h"
#include "logbook/uninstall/template/UninstallTemplate.h"
#include "logbook/uninstall/tests/UninstallTestSupport.h"
#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace kw {
namespace {

using testing::HKCU;
using testing::HKLM;
using testing::KeptNotices;
using testing::kShellFolders;
using testing::kUninstallKey;

// An installation in a temporary folder: the program folder with its template, the data folder with
// its trip file.
class WindowsUninstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(os->CreateFolder(program));
        ASSERT_TRUE(os->CreateFolder(data));
        ASSERT_TRUE(os->WriteWholeFile(program + "\\UnInst.int", WindowsUninstallTemplate()));
        ASSERT_TRUE(os->WriteWholeFile(program + "\\Kilometerwart.exe", "MZ"));
        ASSERT_TRUE(os->WriteWholeFile(data + "\\Kilometerwart.dat", "Fahrten"));
        ASSERT_TRUE(os->WriteWholeFile(data + "\\Para.dat", "Namen"));
    }
    ~WindowsUninstall() override { os->SetCurrentFolder(before); }
    std::string Tail() const { return "/UnInstall Path1=" + program + "\\ Path2=" + data; }

    testing::IsolatedFolder folder;
    std::unique_ptr<os::Os> os = os::CreateSystemOs();
    std::string before = os->CurrentFolder();
    std::string program = folder.Path() + "\\Programm\\Kilometerwart";
    std::string nordak = folder.Path() + "\\Daten\\Nordak";
    std::string data = nordak + "\\Kilometerwart";
};

struct CheckCase {
    const char* label;
    std::function<std::unique_ptr<os::FileLock>(os::Os&, const std::string& program, const std::string& data)>
        arrange;
    std::string_view notice; // empty: no refusal, the question comes
};

class WindowsUninstallChecks : public WindowsUninstall, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(WindowsUninstallChecks, RefuseOrAskWithoutChangingAnything) {
    const auto held = GetParam().arrange(*os, program, data);
    KeptNotices notices;
    bool asked = false;
    EXPECT_EQ(RunUninstallMode(*os, Tail(), notices, [&asked] { return asked = true, false; }), 0);
    EXPECT_EQ(asked, GetParam().notice.empty());
    EXPECT_EQ(notices.shown, GetParam().notice.empty()
                                 ? std::vector<std::string>{}
                                 : std::vector<std::string>{std::string(GetParam().notice) + "|||"});
    EXPECT_TRUE(os->FileExists(program + "\\Kilometerwart.exe"));
    EXPECT_TRUE(os->FileExists(data + "\\Para.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsUninstallChecks,
    ::testing::Values(CheckCase{"ready",
                                [](os::Os&, const std::string&, const std::string&) { return nullptr; }, ""},
                      CheckCase{"trip_file_missing",
                                [](os::Os& os, const std::string&, const std::string& data) {
                                    os.RemoveFile(data + "\\Kilometerwart.dat");
                                    return nullptr;
                                },
                                ""},
                      CheckCase{"template_missing",
                                [](os::Os& os, const std::string& program, const std::string&) {
                                    os.RemoveFile(program + "\\UnInst.int");
                                    return nullptr;
                                },
                                kNoRightsToUninstall},
                      CheckCase{"template_open_for_writing",
                                [](os::Os&, const std::string& program, const std::string&) {
                                    return os::OpenDenyingWrites(program + "\\UnInst.int").lock;
                                },
                                kNoRightsToUninstall},
                      CheckCase{"running_copy_holds_the_trip_file",
                                [](os::Os&, const std::string&, const std::string& data) {
                                    return os::LockForWriting(data + "\\Kilometerwart.dat").lock;
                                },
                                kEndBeforeUninstall}),
    [](const auto& info) { return std::string(info.param.label); });

bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The whole removal touches what belongs to the machine (the uninstall entry, the shortcuts, C:\UnInst.bat):
// only in wine's throwaway prefix. The shell folders point into the test's folder while it runs.
class WindowsRemoval : public WindowsUninstall {
protected:
    struct Shortcut {
        os::RegistryRoot root;
        const char* name;
        std::optional<std::string> saved;
    };

    void SetUp() override {
        WindowsUninstall::SetUp();
        if (!UnderWine() || os->FileExists("C:\\UnInst.bat")) {
            GTEST_SKIP() << "changes the machine: runs only in a wine prefix of its own";
        }
        changed = true;
        ASSERT_TRUE(os->WriteRegistryValue(HKLM, kUninstallKey, "DisplayName", "Mein Kilometer-Wart"));
        for (Shortcut& shortcut : shortcuts) {
            shortcut.saved = os->ReadRegistryValue(shortcut.root, kShellFolders, shortcut.name);
            const std::string place = folder.Path() + "\\" + shortcut.name;
            ASSERT_TRUE(os->CreateFolder(place));
            ASSERT_TRUE(os->WriteRegistryValue(shortcut.root, kShellFolders, shortcut.name, place + "  "));
            ASSERT_TRUE(os->WriteWholeFile(Link(shortcut), "L"));
        }
    }
    ~WindowsRemoval() override {
        if (!changed) {
            return;
        }
        for (const Shortcut& shortcut : shortcuts) {
            if (shortcut.saved) {
                os->WriteRegistryValue(shortcut.root, kShellFolders, shortcut.name, *shortcut.saved);
            } else {
                os->DeleteRegistryValue(shortcut.root, kShellFolders, shortcut.name);
            }
        }
        os->DeleteRegistryKey(HKLM, kUninstallKey);
    }
    std::string Link(const Shortcut& shortcut) const {
        return folder.Path() + "\\" + shortcut.name + "\\Mein Kilometer-Wart.lnk";
    }

    bool changed = false;
    std::vector<Shortcut> shortcuts = {{HKLM, "Common Desktop", {}},
                                       {HKCU, "Desktop", {}},
                                       {HKLM, "Common Programs", {}},
                                       {HKCU, "Programs", {}}};
};

TEST_F(WindowsRemoval, OkRemovesEntryShortcutsFilesAndFolders) {
    KeptNotices notices;
    EXPECT_EQ(RunUninstallMode(*os, Tail(), notices, [] { return true; }), 0);
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_EQ(os->ReadRegistryValue(HKLM, kUninstallKey, "DisplayName"), std::nullopt);
    for (const Shortcut& shortcut : shortcuts) {
        EXPECT_FALSE(os->FileExists(Link(shortcut))) << shortcut.name;
    }
    // The batch runs on its own; the program did not wait for it.
    for (int i = 0; i < 3000 && (os->FolderExists(data) || os->FileExists("C:\\UnInst.bat")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(os->FolderExists(program));
    EXPECT_FALSE(os->FolderExists(data));
    EXPECT_TRUE(os->FolderExists(nordak));
    EXPECT_FALSE(os->FileExists("C:\\UnInst.bat"));
}

TEST_F(WindowsRemoval, ABatchThatCannotStartLeavesEverythingInPlace) {
    testing::WithoutProcesses withoutProcesses;
    KeptNotices notices;
    EXPECT_EQ(RunUninstallMode(withoutProcesses, Tail(), notices, [] { return true; }), 0);
    EXPECT_EQ(notices.shown,
              std::vector<std::string>{"Deinstallation nicht möglich, es wurde nichts entfernt:|Das "
                                       "Deinstallationsprogramm lässt sich nicht starten:|\"cmd.exe\"|"});
    EXPECT_EQ(os->ReadRegistryValue(HKLM, kUninstallKey, "DisplayName"), "Mein Kilometer-Wart");
    for (const Shortcut& shortcut : shortcuts) {
        EXPECT_EQ(os->ReadWholeFile(Link(shortcut)), "L") << shortcut.name;
    }
    EXPECT_TRUE(os->FileExists(program + "\\Kilometerwart.exe"));
    EXPECT_TRUE(os->FileExists(data + "\\Kilometerwart.dat"));
    EXPECT_FALSE(os->FileExists("C:\\UnInst.bat"));
}

} // namespace
} // namespace kw
#endif

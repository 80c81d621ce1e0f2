// What the installer leaves to Windows itself: the script host running Shortcut.vbs, and the installer
// file as the build step writes it, read back on Windows. Only on Windows (and under wine).
#ifdef _WIN32
#include "installer/core/InstallerFile.h"
#include "installer/core/ShortcutScript.h"
#include "logbook/uninstall/template/UninstallTemplate.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"
#include "runtime/os/tests/Probe.h"
#include "runtime/os/win32/WideText.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

namespace kw::installer {
namespace {

using os::win32::Narrow;
using os::win32::Widen;

constexpr const char* kLinkName = "\\Mein Kilometer-Wart.lnk";

std::string KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? Narrow(path) : "";
}

struct Link {
    std::string target;
    std::string workingFolder;
    std::string description;
};

// What a shortcut file says, as the shell reads it.
std::optional<Link> ReadLink(const std::string& path) {
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link)))) {
        return std::nullopt;
    }
    IPersistFile* file = nullptr;
    std::optional<Link> result;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(Widen(path).c_str(), STGM_READ))) {
            wchar_t text[MAX_PATH * 2] = {};
            Link read;
            link->GetPath(text, MAX_PATH * 2, nullptr, 0);
            read.target = Narrow(text);
            link->GetWorkingDirectory(text, MAX_PATH * 2);
            read.workingFolder = Narrow(text);
            link->GetDescription(text, MAX_PATH * 2);
            read.description = Narrow(text);
            result = read;
        }
        file->Release();
    }
    link->Release();
    return result;
}

TEST(WindowsShortcutScriptRun, TheScriptHostMakesBothShortcuts) {
    const auto os = os::CreateSystemOs();
    const std::string menuLink = KnownFolder(CSIDL_COMMON_PROGRAMS) + kLinkName;
    const std::string desktopLink = KnownFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + kLinkName;
    if (os->FileExists(menuLink) || os->FileExists(desktopLink)) {
        GTEST_SKIP() << "the program's shortcuts exist already and are not ours to replace";
    }
    testing::IsolatedFolder folder;
    // Short names: the program folder appears six times in the script, which the 1500 characters of
    // its field would cut otherwise, and a cut script does nothing at all.
    const std::string program = folder.Path() + "\\K M\\";
    const std::string data = folder.Path() + "\\D";
    ASSERT_TRUE(os->CreateFolder(program));
    ASSERT_TRUE(os->CreateFolder(data));
    const std::string script = WindowsShortcutScript(program, data);
    ASSERT_TRUE(script.ends_with("\r\nend if")) << "cut at " << script.size() << " characters";
    ASSERT_TRUE(os->WriteWholeFile(program + "Shortcut.vbs", script));

    // As the installer runs it: from the program folder, waiting for its end.
    const std::string before = os->CurrentFolder();
    ASSERT_TRUE(os->SetCurrentFolder(program));
    const auto run = os->StartProcess("WScript", {"//NoLogo", "Shortcut.vbs"}, true);
    os->SetCurrentFolder(before);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);

    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    for (const std::string& path : {menuLink, desktopLink}) {
        ASSERT_TRUE(os->FileExists(path)) << path;
        const auto link = ReadLink(path);
        ASSERT_TRUE(link.has_value()) << path;
        EXPECT_EQ(link->target, program + "Kilometerwart.exe");
        EXPECT_EQ(link->workingFolder, program);
        EXPECT_EQ(link->description, "Mein Kilometer-Wart");
        os->RemoveFile(path);
    }
    ::CoUninitialize();
}

std::string Bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + seed) % 251);
    }
    return bytes;
}

TEST(WindowsInstallerFile, ReadsWhatTheBuildStepWrote) {
    const auto os = os::CreateSystemOs();
    testing::IsolatedFolder folder;
    // The image is a real Windows program: this test's own.
    const std::string image = (testing::OwnFolder() / "kw_installer_core_tests.exe").string();
    const std::string program = folder.Path() + "\\Kilometerwart.exe";
    const std::string uninstall = folder.Path() + "\\UnInst.int";
    const std::string installer = folder.Path() + "\\install_kilometerwart.exe";
    ASSERT_TRUE(os->WriteWholeFile(program, Bytes(70000, 7)));
    ASSERT_TRUE(os->WriteWholeFile(uninstall, WindowsUninstallTemplate()));

    const std::string step = (testing::OwnFolder().parent_path() / "assemble_installer.exe").string();
    const auto built = os->StartProcess(step, {installer, image, program, uninstall}, true);
    ASSERT_TRUE(built.started) << step;
    ASSERT_EQ(built.exitCode, 0);

    const auto imageSize = os->FileSize(image);
    ASSERT_TRUE(imageSize.has_value());
    InstallerFile file;
    ASSERT_EQ(file.Open(installer), 0);
    EXPECT_EQ(file.Size(), *imageSize + 70000 + 600 + 120);
    EXPECT_EQ(file.Trailer().PayloadStart[0], *imageSize);
    EXPECT_EQ(file.Trailer().PayloadStart[1], *imageSize + 70000);
    EXPECT_EQ(file.Trailer().PayloadSize[1], 600);
    EXPECT_EQ(file.CheckReadable([](int) {}), 0);

    std::int64_t blocks = 0;
    EXPECT_EQ(file.CopyPayload(1, folder.Path() + "\\out.exe", blocks, [] {}), CopyResult::Copied);
    EXPECT_EQ(file.CopyPayload(2, folder.Path() + "\\out.int", blocks, [] {}), CopyResult::Copied);
    EXPECT_EQ(os->ReadWholeFile(folder.Path() + "\\out.exe"), Bytes(70000, 7));
    EXPECT_EQ(os->ReadWholeFile(folder.Path() + "\\out.int"), std::string(WindowsUninstallTemplate()));
    EXPECT_EQ(blocks, (70000 + 511) / 512 + 2);
}

} // namespace
} // namespace kw::installer
#endif

#pragma once

#include "installer/core/InstallerFile.h"
#include "installer/window/InstallerWindow.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kw::os {
class Os;
}

namespace kw::installer {

// Where the installer runs: its own file, the Windows folder for the rights test (empty where there is
// none) and the program that runs the shortcut script. checkBlockDelay stands in for slow media: each
// block of the readability pass takes at least that long (tests and demonstrations).
struct InstallerSetup {
    std::string selfPath;
    std::string windowsFolder;
    std::string scriptHost;
    std::chrono::milliseconds checkBlockDelay{0};
};

// The installation from the program's start to its end, driven by the buttons of InstallerWindow.
class InstallProcedure final : public QObject {
    Q_OBJECT
public:
    InstallProcedure(os::Os& os, InstallerSetup setup);
    ~InstallProcedure() override;

    // Runs until the user leaves; then starts the installed program when asked to. The exit code.
    int Run();

    InstallerWindow* Window() const { return window_.get(); }
    const std::string& ProgramFolder() const { return programFolder_; }
    void SetProgramFolder(const std::string& folder);

    // The steps behind the window's events. The readability pass reads a slice of blocks at a time and
    // lets the window draw and answer its close box in between.
    void CheckReadability();
    void Install();
    void ChangeFolder();
    void Leave(bool launch);
    // Installations that failed and folders that were refused, so that an automated run can tell.
    int FailedSteps() const { return failedSteps_; }

signals:
    // The window waits for the user: after the readability pass and after an installation.
    void Ready();

private:
    void CheckSomeBlocks();
    bool InstallSteps();
    bool CreateLevel(const std::string& folder);
    std::string CommonAppData();
    // Nordak/Kilometerwart below "Common AppData"; empty without that value.
    std::string DataFolderBelow(const std::string& commonAppData) const;
    // The message when the program folder or the data folder is no place to install into.
    std::optional<QString> UnfitFolders(const std::string& commonAppData) const;
    // The data folder made below "Common AppData"; false when a level cannot be created.
    bool MakeDataFolder(const std::string& commonAppData);
    bool CopyPayloads();
    // ~/.local/bin/kilometerwart-cli, so that the companion runs by its name.
    void LinkCommandLineTool();
    std::string CommandLinkFolder() const;
    // The hive file of the POSIX registry and its folder; empty on Windows.
    std::string HiveFile() const;
    std::string HiveFolder() const;
    // Tells the uninstall, in the uninstall entry, which folders and which hive file the installation made.
    void RecordCreated(const std::vector<std::string>& missing, bool freshHive);
    void MakeLaunchers();
    void ErrorExit(int errorCode, int readFailures);
    std::string FirstShellFolder(const char* common, const char* own);

    os::Os& os_;
    InstallerSetup setup_;
    std::unique_ptr<InstallerWindow> window_;
    InstallerFile file_;
    QEventLoop loop_;
    std::string programFolder_;
    std::string programFilesDir_;
    std::string dataPath_;
    bool launch_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
    int failedSteps_ = 0;
};

} // namespace kw::installer

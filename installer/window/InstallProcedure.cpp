#include "installer/window/InstallProcedure.h"

#include "installer/core/CommandLink.h"
#include "installer/core/CreatedFolders.h"
#include "installer/core/InstallNames.h"
#include "installer/core/PayloadWriting.h"
#include "installer/core/Progress.h"
#include "installer/core/ShortcutScript.h"
#include "installer/core/StartChecks.h"
#include "installer/window/InstallerDialogs.h"
#include "runtime/keyed/Cp1252.h"
#include "runtime/os/FitFolders.h"
#include "runtime/os/Os.h"

#ifndef _WIN32
#include "runtime/os/posix/XdgFolders.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <thread>
#include <utility>

namespace kw::installer {
namespace {

// A slice of the readability pass ends with the block that takes it past this long; then the window
// draws and takes its events. One block per slice on media slower than that.
constexpr qint64 kCheckSliceMilliseconds = 15;

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool IsRootFolder(const std::string& folder) {
#ifdef _WIN32
    return folder.size() <= 4; // "C:\" and the like
#else
    return folder.find_first_not_of('/') == std::string::npos;
#endif
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

InstallProcedure::InstallProcedure(os::Os& os, InstallerSetup setup)
    : os_(os), setup_(std::move(setup)), window_(std::make_unique<InstallerWindow>()) {
    connect(window_.get(), &InstallerWindow::Opened, this,
            [this] { QTimer::singleShot(0, this, &InstallProcedure::CheckReadability); });
    connect(window_->StartButton(), &QPushButton::clicked, this, &InstallProcedure::Install);
    connect(window_->ChangeButton(), &QPushButton::clicked, this, &InstallProcedure::ChangeFolder);
    connect(window_->EndButton(), &QPushButton::clicked, this,
            [this] { Leave(window_->EndButton()->text() == QStringLiteral("Beenden")); });
    connect(window_.get(), &InstallerWindow::CloseRequested, this, [this] { Leave(false); });
}

InstallProcedure::~InstallProcedure() = default;

int InstallProcedure::Run() {
    if (!PassesAdministratorTest(setup_.windowsFolder)) {
        ShowMessage(nullptr, QStringLiteral("Installation muss mit Administratorrechten ausgeführt werden!"));
        return 1;
    }
    window_->SetStatus(QStringLiteral("Dateien werden auf Lesbarkeit geprüft"));
    window_->show();
    if (const int error = file_.Open(setup_.selfPath); error != 0) {
        ErrorExit(error, 0);
        return exitCode_;
    }
    const auto& footer = file_.Trailer().FooterLine;
    std::string footerText;
    keyed::AppendCp1252AsUtf8(std::string_view(footer.data(), footer.size()), footerText);
    window_->SetFooterLine(Q(Trimmed(footerText)));
    window_->SetTitle(QStringLiteral("Installation \"Mein Kilometer-Wart\""));

    const char separator = os_.Separator();
    programFilesDir_ =
        Trimmed(os_.ReadRegistryValue(os::RegistryRoot::LocalMachine, kCurrentVersionKey, "ProgramFilesDir")
                    .value_or(""));
    SetProgramFolder(programFilesDir_ + separator + "Kilometerwart" + separator);
    window_->SetIntroText(
        QStringLiteral("Dieses Programm installiert \"Mein Kilometer-Wart\" in den Ordner:"));
    if (!ended_) {
        loop_.exec();
    }
    window_->hide();
    if (launch_) {
        os_.SetCurrentFolder(programFolder_);
        os_.StartProcess(programFolder_ + std::string(ProgramFileName()), {}, false);
    }
    return exitCode_;
}

void InstallProcedure::SetProgramFolder(const std::string& folder) {
    programFolder_ = folder;
    window_->SetProgramFolder(Q(folder));
}

void InstallProcedure::CheckReadability() {
    if (ended_) {
        return;
    }
    if (!file_.StartCheck()) {
        ErrorExit(kErrorUnreadableBlock, 1);
        return;
    }
    CheckSomeBlocks();
}

void InstallProcedure::CheckSomeBlocks() {
    if (ended_) {
        return; // closed while checking
    }
    QElapsedTimer slice;
    slice.start();
    do {
        int progress = 0;
        switch (file_.CheckNextBlock(progress)) {
        case CheckStep::Unreadable:
            ErrorExit(kErrorUnreadableBlock, 1);
            return;
        case CheckStep::Through:
            window_->ShowReady();
            emit Ready();
            return;
        case CheckStep::BlockRead:
            window_->SetProgress(ShownProgress(progress));
            break;
        }
        if (setup_.checkBlockDelay.count() > 0) {
            std::this_thread::sleep_for(setup_.checkBlockDelay);
        }
    } while (slice.elapsed() < kCheckSliceMilliseconds);
    QTimer::singleShot(0, this, &InstallProcedure::CheckSomeBlocks);
}

bool InstallProcedure::CreateLevel(const std::string& folder) {
    std::error_code error;
    return os_.SetCurrentFolder(folder) ||
           std::filesystem::create_directory(
               std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
}

std::string InstallProcedure::CommonAppData() {
    return Trimmed(os_.ReadRegistryValue(os::RegistryRoot::LocalMachine, kShellFoldersKey, "Common AppData")
                       .value_or(""));
}

std::string InstallProcedure::DataFolderBelow(const std::string& commonAppData) const {
    if (commonAppData.empty()) {
        return {};
    }
    const char separator = os_.Separator();
    return commonAppData + separator + "Nordak" + separator + "Kilometerwart";
}

std::optional<QString> InstallProcedure::UnfitFolders(const std::string& commonAppData) const {
    const std::string program = programFolder_.substr(0, programFolder_.size() - 1);
    const std::string data = DataFolderBelow(commonAppData);
    const os::FolderRefusal refusal = os::CheckResolvedFolders(program, data.empty() ? program : data,
                                                               os::UserHomeFolder(), os_.Separator());
    if (refusal == os::FolderRefusal::None) {
        return std::nullopt;
    }
    return QStringLiteral("Installation nicht möglich: %1").arg(Q(os::FolderRefusalReason(refusal)));
}

bool InstallProcedure::MakeDataFolder(const std::string& value) {
    dataPath_.clear();
    if (value.empty()) {
        return true;
    }
    // Windows always has this folder; a fresh Linux account may not have its XDG data folder yet.
    os_.CreateFolder(value);
    const char separator = os_.Separator();
    bool made = true;
    for (const std::string& level :
         {value + separator + "Nordak", value + separator + "Nordak" + separator + "Kilometerwart"}) {
        if (!CreateLevel(level)) {
            ShowMessage(window_.get(),
                        QStringLiteral("Der Daten-Ordner \"%1\" kann nicht angelegt werden.").arg(Q(level)));
            made = false;
        }
    }
    dataPath_ = DataFolderBelow(value);
    return made;
}

void InstallProcedure::Install() {
    if (!InstallSteps()) {
        ++failedSteps_;
    }
}

bool InstallProcedure::InstallSteps() {
    // Nothing is written into a folder that the uninstall would refuse to remove again.
    const std::string commonAppData = CommonAppData();
    if (const auto unfit = UnfitFolders(commonAppData)) {
        ShowMessage(window_.get(), *unfit);
        return false;
    }
    const std::string folder = programFolder_.substr(0, programFolder_.size() - 1);
    if (IsLinkToForeignFolder(folder)) {
        ShowMessage(
            window_.get(),
            QStringLiteral("Der Ordner \"%1\" ist ein Verweis auf einen fremden Ordner und wird nicht "
                           "verwendet.")
                .arg(Q(folder)));
        return false;
    }
    const std::vector<std::string> missing = MissingFolders(
        {programFolder_, DataFolderBelow(commonAppData), FirstShellFolder("Common Programs", "Programs"),
         FirstShellFolder("Common Desktop", "Desktop"), CommandLinkFolder(), HiveFolder()});
    const bool freshHive = !HiveFile().empty() && !FileNamedExists(HiveFile());
    bool success = true;
    if (!os_.SetCurrentFolder(programFolder_)) {
        if (!programFilesDir_.empty() && folder == programFilesDir_ + os_.Separator() + "Kilometerwart") {
            os_.CreateFolder(programFilesDir_); // on Linux the stand-in for Program Files may be missing
        }
        if (!CreateLevel(folder)) {
            ShowMessage(window_.get(),
                        QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(Q(folder)));
            success = false;
        }
    }
    success = MakeDataFolder(commonAppData) && success;
    if (!success) {
        return false;
    }
    window_->ShowInstalling();
    const std::string programFile = programFolder_ + std::string(ProgramFileName());
    const bool fresh = !os_.FileExists(programFile);
    {
        // Not emptied: the earlier program stays whole until the new one is complete. Without one, the
        // program's part file stands in for it.
        const std::string probe = fresh ? PartFileName(programFile) : programFile;
        BlockFile test;
        if (!test.OpenToAppend(probe)) {
            ShowMessage(window_.get(),
                        QStringLiteral("Alle Anwender müssen \"Mein Kilometer Wart\" beenden!"));
            return false;
        }
        test.Close();
        if (fresh) {
            RemoveFileNamed(probe);
        }
    }
    if (!CopyPayloads()) {
        return false;
    }
    LinkCommandLineTool();
    os_.SetCurrentFolder(programFolder_);
    if (fresh) {
        MakeLaunchers();
        if (!os_.SetCurrentFolder(dataPath_)) {
            os_.SetCurrentFolder(programFolder_);
        }
        BlockFile marker;
        marker.Create("Start.inf");
    }
    os_.CreateRegistryKey(os::RegistryRoot::LocalMachine, kUninstallKey);
    os_.WriteRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, "DisplayName",
                           "Mein Kilometer-Wart");
    os_.WriteRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, "UnInstallString",
                           UninstallString(programFolder_, dataPath_));
    RecordCreated(missing, freshHive);
    window_->ShowFinished();
    return true;
}

bool InstallProcedure::CopyPayloads() {
    WaitCursor wait;
    const std::int64_t total = TotalPayloadSize(file_.Trailer());
    std::int64_t blocks = 0;
    const auto shown = [&] { window_->SetProgress(ShownProgress(CopyProgress(blocks, total))); };
    const auto notWritten = [this](const std::string& file) {
        ShowMessage(
            window_.get(),
            QStringLiteral("Die Datei \"%1\" kann nicht vollständig geschrieben werden.").arg(Q(file)));
        return false;
    };
#ifndef _WIN32
    // Before the program: a program file in the folder stands for a whole installation.
    QFile icon(QStringLiteral(":/icons/car18.svg"));
    if (icon.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = icon.readAll();
        const std::string iconFile = programFolder_ + std::string(kIconFileName);
        if (!os_.WriteWholeFile(iconFile, std::string_view(bytes.constData(), bytes.size()))) {
            return notWritten(iconFile);
        }
    }
#endif
    const PayloadsWritten written = WritePayloads(file_, programFolder_, blocks, shown);
    switch (written.result) {
    case CopyResult::Copied:
        return true;
    case CopyResult::NotWritten:
        return notWritten(written.file);
    case CopyResult::SourceUnreadable:
        ShowMessage(
            window_.get(),
            QStringLiteral(
                "Auf die Installationsdatei ist kein Zugriff möglich (evtl. Datenträger beschädigt)."),
            QStringLiteral("(Fehlercode 1-%1)").arg(kErrorUnreadableBlock));
        return false;
    }
    return false;
}

std::string InstallProcedure::CommandLinkFolder() const {
#ifndef _WIN32
    const std::string home = os::UserHomeFolder();
    return home.empty() ? std::string() : home + "/.local/bin";
#else
    return {};
#endif
}

std::string InstallProcedure::HiveFile() const {
#ifndef _WIN32
    return os::posix::HivePath().value_or("");
#else
    return {};
#endif
}

std::string InstallProcedure::HiveFolder() const {
    const std::string hive = HiveFile();
    const std::size_t slash = hive.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : hive.substr(0, slash);
}

void InstallProcedure::RecordCreated(const std::vector<std::string>& missing, bool freshHive) {
    const std::string earlier =
        os_.ReadRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, kCreatedFoldersValue)
            .value_or("");
    os_.WriteRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, kCreatedFoldersValue,
                           CreatedFoldersRecord(earlier, missing));
    if (freshHive) {
        os_.WriteRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, kCreatedHiveValue, HiveFile());
    }
}

void InstallProcedure::LinkCommandLineTool() {
#ifndef _WIN32
    if (CommandLinkFolder().empty()) {
        return;
    }
    const std::string link = CommandLinkFolder() + "/" + std::string(CommandLineToolName());
    switch (installer::LinkCommandLineTool(programFolder_, CommandLinkFolder())) {
    case LinkResult::Made:
    case LinkResult::NoTool:
        break;
    case LinkResult::Foreign:
        ShowMessage(
            window_.get(),
            QStringLiteral("\"%1\" ist schon vorhanden und bleibt unverändert; kilometerwart-cli liegt "
                           "im Programmordner.")
                .arg(Q(link)));
        break;
    case LinkResult::NotMade:
        ShowMessage(window_.get(),
                    QStringLiteral("Der Verweis \"%1\" kann nicht angelegt werden; kilometerwart-cli liegt "
                                   "im Programmordner.")
                        .arg(Q(link)));
        break;
    }
#endif
}

std::string InstallProcedure::FirstShellFolder(const char* common, const char* own) {
    std::string folder =
        Trimmed(os_.ReadRegistryValue(os::RegistryRoot::LocalMachine, kShellFoldersKey, common).value_or(""));
    if (folder.empty()) {
        folder =
            Trimmed(os_.ReadRegistryValue(os::RegistryRoot::CurrentUser, kShellFoldersKey, own).value_or(""));
    }
    return folder;
}

void InstallProcedure::MakeLaunchers() {
#ifdef _WIN32
    const std::string scriptName = "Shortcut.vbs";
    // The script host reads a script in the ANSI code page: folders with umlauts must arrive so.
    std::string script = WindowsShortcutScript(programFolder_, dataPath_);
    if (std::string ansi; keyed::Utf8ToCp1252(script, ansi)) {
        script = std::move(ansi);
    }
    const std::vector<std::string> arguments = {"//NoLogo", scriptName};
#else
    const std::string scriptName = "Shortcut.sh";
    LauncherSetup launchers;
    launchers.programFolder = programFolder_;
    launchers.dataPath = dataPath_;
    launchers.programsFolder = FirstShellFolder("Common Programs", "Programs");
    launchers.desktopFolder = FirstShellFolder("Common Desktop", "Desktop");
    const std::string script = PosixShortcutScript(launchers);
    const std::vector<std::string> arguments = {scriptName};
#endif
    // A script that could not be written makes no launchers either: the user is told how to make one.
    if (!os_.WriteWholeFile(programFolder_ + scriptName, script) ||
        !os_.StartProcess(setup_.scriptHost, arguments, true).started) {
        ShowNoScriptWindow(window_.get(), Q(programFolder_));
    }
    os_.RemoveFile(programFolder_ + scriptName);
}

void InstallProcedure::ChangeFolder() {
    if (!AskForSpecialist(window_.get())) {
        return;
    }
    const auto chosen = ChooseFolder(window_.get(), Q(programFolder_));
    if (!chosen) {
        return;
    }
    std::string folder = chosen->toStdString();
    if (folder.empty() || folder.back() != os_.Separator()) {
        folder += os_.Separator();
    }
    if (IsRootFolder(folder)) {
        ShowMessage(window_.get(),
                    QStringLiteral("Installations-Ordner darf nicht das Grundverzeichnis sein!"));
        ++failedSteps_;
        return;
    }
    SetProgramFolder(folder);
}

void InstallProcedure::Leave(bool launch) {
    launch_ = launch;
    ended_ = true;
    loop_.quit();
}

void InstallProcedure::ErrorExit(int errorCode, int readFailures) {
    // Nothing else may run while the message is up.
    ended_ = true;
    if (errorCode == kErrorAccessDenied) {
        ShowMessage(
            window_.get(),
            QStringLiteral("Fehlende Zugriffsrechte auf dem Verzeichnis %1.").arg(Q(os_.CurrentFolder())));
    } else {
        ShowMessage(
            window_.get(),
            QStringLiteral(
                "Auf die Installationsdatei ist kein Zugriff möglich (evtl. Datenträger beschädigt)."),
            QStringLiteral("(Fehlercode %1-%2)").arg(readFailures).arg(errorCode));
    }
    exitCode_ = 1;
    Leave(false);
}

} // namespace kw::installer

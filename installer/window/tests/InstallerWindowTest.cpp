#include "installer/window/NoScriptWindow.h"
#include "installer/window/tests/InstallerFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

TEST_F(InstallerWindowTest, GoesFromCheckingToReadyToFinished) {
    bool checked = false;
    InstallProcedure procedure(*system_, Setup());
    QObject::connect(procedure.Window(), &InstallerWindow::Opened, &procedure, [&] {
        // Before the readability pass no button can start anything.
        EXPECT_FALSE(Control(procedure, "startButton")->isVisible());
        EXPECT_TRUE(Control(procedure, "progress")->isVisible());
        checked = true;
    });
    QObject::connect(&procedure, &InstallProcedure::Ready, &procedure, [&] {
        QTimer::singleShot(0, &procedure, [&] {
            InstallerWindow* window = procedure.Window();
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "title"))->text(),
                      "Installation \"Mein Kilometer-Wart\"");
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "footer"))->text(), "Testvertrieb © 2014");
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "status"))->text(),
                      "Dateien werden auf Lesbarkeit geprüft");
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "intro"))->text(),
                      "Dieses Programm installiert \"Mein Kilometer-Wart\" in den Ordner:");
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "programFolder"))->text(),
                      QString::fromStdString(ProgramFolder()));
            for (const char* name : {"checkMark", "intro", "programFolder", "buttonFrame", "startButton",
                                     "changeButton", "endButton"}) {
                EXPECT_TRUE(Control(procedure, name)->isVisible()) << name;
            }
            EXPECT_FALSE(Control(procedure, "successText")->isVisible());
            EXPECT_TRUE(window->StartButton()->isDefault());

            window->StartButton()->click();
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "status"))->text(), "Installationsverlauf");
            EXPECT_EQ(static_cast<QProgressBar*>(Control(procedure, "progress"))->value(), 100);
            for (const char* name : {"checkMark", "successFrame", "successText"}) {
                EXPECT_TRUE(Control(procedure, name)->isVisible()) << name;
            }
            EXPECT_EQ(static_cast<QLabel*>(Control(procedure, "successText"))->text(),
                      "Alle Dateien sind erfolgreich installiert!");
            EXPECT_FALSE(window->StartButton()->isEnabled());
            EXPECT_FALSE(window->ChangeButton()->isEnabled());
            EXPECT_EQ(window->EndButton()->text(), "Beenden");
            window->close(); // the close box leaves without starting the program
        });
    });
    EXPECT_EQ(procedure.Run(), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(ReadAll(ProgramFolder() + "Kilometerwart"), program_);
    EXPECT_EQ(ReadAll(ProgramFolder() + "UnInst.int"), template_);
    EXPECT_TRUE(InstallerTestSeam::Log().empty());
}

TEST_F(InstallerWindowTest, EnterPressesTheFocusedButtonElseInstallationStarten) {
    struct Case {
        const char* receiver; // the control that has the focus
        const char* pressed;
        bool installed;
        std::size_t messages; // the specialist question of "Ordner ändern"
    };
    const Case cases[] = {
        {"endButton", "endButton", false, 0},
        {"changeButton", "changeButton", false, 1},
        {"startButton", "startButton", true, 0},
        {"programFolder", "startButton", true, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(ProgramFolder());
        InstallerTestSeam::Arm();
        std::string pressed;
        Run(Setup(), {[&](InstallProcedure& procedure) {
                for (QPushButton* button : procedure.Window()->findChildren<QPushButton*>()) {
                    QObject::connect(button, &QPushButton::clicked,
                                     [&pressed, button] { pressed += button->objectName().toStdString(); });
                }
                QTest::keyClick(Control(procedure, c.receiver), Qt::Key_Return);
            }});
        EXPECT_EQ(pressed, c.pressed) << c.receiver;
        EXPECT_EQ(fs::exists(ProgramFolder() + "Kilometerwart"), c.installed) << c.receiver;
        EXPECT_EQ(InstallerTestSeam::Log().size(), c.messages) << c.receiver;
    }
}

TEST_F(InstallerWindowTest, ControlsLieWhereTheLayoutPutsThem) {
    InstallerWindow window;
    const DialogUnits& units = window.Units();
    EXPECT_EQ(window.size(), units.ToPixels(QSize(305, 200)));
    EXPECT_TRUE(window.windowTitle().trimmed().isEmpty());
    struct Case {
        const char* name;
        QRect rect; // width or height 0: follows from the text or picture
    };
    const Case cases[] = {
        {"status", {50, 60, 200, 0}},        {"checkMark", {255, 66, 0, 0}},
        {"progress", {50, 72, 200, 10}},     {"title", {50, 10, 200, 0}},
        {"footer", {1, 25, 300, 0}},         {"intro", {5, 130, 0, 0}},
        {"programFolder", {5, 140, 0, 0}},   {"buttonFrame", {212, 135, 86, 60}},
        {"startButton", {220, 140, 70, 15}}, {"changeButton", {220, 158, 70, 15}},
        {"endButton", {220, 176, 70, 15}},   {"successFrame", {50, 90, 200, 20}},
        {"successText", {50, 95, 200, 0}},
    };
    for (const Case& c : cases) {
        const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->pos(), units.ToPixels(c.rect.topLeft())) << c.name;
        if (c.rect.width() > 0) {
            EXPECT_EQ(control->width(), units.XToPixels(c.rect.width())) << c.name;
        }
        if (c.rect.height() > 0) {
            EXPECT_EQ(control->height(), units.YToPixels(c.rect.height())) << c.name;
        }
    }
    EXPECT_EQ(window.ChangeButton()->toolTip(), "Ändert den Zielordner der Installation");
    const auto* footer = window.findChild<QLabel*>(QStringLiteral("footer"));
    EXPECT_EQ(footer->font().pointSize(), 10);
    EXPECT_EQ(footer->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("successText"))->palette().color(QPalette::WindowText),
              QColor(0, 0, 255));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(240, 240, 224));

    const QString longFolder = "/" + QString(120, QLatin1Char('o')) + "/";
    window.SetProgramFolder(longFolder);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("programFolder"))->text(), longFolder.left(80));
}

TEST_F(InstallerWindowTest, ChangeFolderNeedsTheSpecialistAndRefusesTheRoot) {
    const std::string chosen = folder_.Path() + "/Ziel";
    fs::create_directory(chosen);
    InstallerTestSeam::Arm({"Abbruch", "Bin Spezialist", "", "Bin Spezialist", "/", "Bin Spezialist",
                            QString::fromStdString(chosen)});
    std::vector<std::string> folders;
    const auto change = [&folders](InstallProcedure& procedure) {
        procedure.ChangeFolder();
        folders.push_back(procedure.ProgramFolder());
    };
    Run(Setup(), {change, change, change, change});
    const std::string standard = ProgramFolder();
    EXPECT_EQ(folders, (std::vector<std::string>{standard, standard, standard, chosen + "/"}));
    std::vector<QString> texts;
    for (const auto& shown : InstallerTestSeam::Log()) {
        texts.push_back(shown.caption.isEmpty() ? shown.text : shown.caption);
    }
    const QString question =
        "Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!";
    EXPECT_EQ(texts, (std::vector<QString>{question, question, "Installationsordner wählen", question,
                                           "Installationsordner wählen",
                                           "Installations-Ordner darf nicht das Grundverzeichnis sein!",
                                           question, "Installationsordner wählen"}));
}

TEST_F(InstallerWindowTest, WithoutScriptHostTheNoticeAppearsAndTheInstallationCompletes) {
    InstallerTestSeam::Arm();
    InstallerSetup setup = Setup();
    setup.scriptHost = folder_.Path() + "/kein-sh";
    bool finished = false;
    Run(setup, {[&finished](InstallProcedure& procedure) {
            procedure.Install();
            finished = procedure.Window()->EndButton()->text() == "Beenden";
        }});
    EXPECT_TRUE(finished);
    ASSERT_EQ(InstallerTestSeam::Log().size(), 1u);
    EXPECT_EQ(InstallerTestSeam::Log()[0].caption, "noScriptWindow");
    EXPECT_EQ(InstallerTestSeam::Log()[0].text, QString::fromStdString(ProgramFolder()));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "Shortcut.sh"));
    EXPECT_TRUE(fs::exists(folder_.Home() + "/.local/share/Nordak/Kilometerwart/Start.inf"));
    EXPECT_FALSE(fs::exists(folder_.Home() + "/Desktop/Mein Kilometer-Wart.desktop"));

    NoScriptWindow window(QString(150, QLatin1Char('p')));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("programFolder"))->text(),
              QString(100, QLatin1Char('p')));
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Verknüpfung (Startsymbol) auf dem Desktop."));
    EXPECT_TRUE(texts.contains("mit Mausrechtsklick auf die Datei \"Kilometerwart\""));
}

TEST_F(InstallerWindowTest, AScriptThatCannotBeWrittenBringsTheNoticeToo) {
    // A folder where the script should go: its file cannot be written, as on a full disk.
    fs::create_directories(ProgramFolder() + "Shortcut.sh");
    InstallerTestSeam::Arm();
    Run(Setup(), {[](InstallProcedure& procedure) { procedure.Install(); }});
    ASSERT_EQ(InstallerTestSeam::Log().size(), 1u);
    EXPECT_EQ(InstallerTestSeam::Log()[0].caption, "noScriptWindow");
    EXPECT_FALSE(fs::exists(folder_.Home() + "/Desktop/Mein Kilometer-Wart.desktop"));
}

TEST_F(InstallerWindowTest, WithoutDataFolderTheProgramFolderTakesItsPlace) {
    system_->WriteRegistryValue(os::RegistryRoot::LocalMachine,
                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                "Common AppData", "   ");
    Run(Setup(), {[](InstallProcedure& procedure) { procedure.Install(); }});
    EXPECT_TRUE(fs::exists(ProgramFolder() + "Start.inf"));
    EXPECT_FALSE(fs::exists(folder_.Home() + "/.local/share/Nordak"));
    EXPECT_EQ(
        system_->ReadRegistryValue(os::RegistryRoot::LocalMachine,
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart",
                                   "UnInstallString"),
        ProgramFolder() + "Kilometerwart /UnInstall Path1=" + ProgramFolder() + " Path2=" + ProgramFolder());
    EXPECT_NE(ReadAll(folder_.Home() + "/Desktop/Mein Kilometer-Wart.desktop")
                  .find("Path2=" + ProgramFolder() + "\n"),
              std::string::npos);
}

TEST_F(InstallerWindowTest, FailuresLeaveTheWindowReadyOrEndTheInstaller) {
    // A data folder that cannot be made: the user is told, nothing is copied.
    const std::string blocked = folder_.Path() + "/datei";
    std::ofstream(blocked) << "kein Ordner";
    system_->WriteRegistryValue(os::RegistryRoot::LocalMachine,
                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                "Common AppData", blocked);
    InstallerTestSeam::Arm();
    bool stillReady = false;
    Run(Setup(), {[&stillReady](InstallProcedure& procedure) {
            procedure.Install();
            stillReady = procedure.Window()->StartButton()->isEnabled() &&
                         procedure.Window()->EndButton()->text() == "Abbruch";
        }});
    EXPECT_TRUE(stillReady);
    ASSERT_EQ(InstallerTestSeam::Log().size(), 2u);
    EXPECT_EQ(
        InstallerTestSeam::Log()[0].text,
        QString::fromStdString("Der Daten-Ordner \"" + blocked + "/Nordak\" kann nicht angelegt werden."));
    EXPECT_EQ(InstallerTestSeam::Log()[1].text,
              QString::fromStdString("Der Daten-Ordner \"" + blocked +
                                     "/Nordak/Kilometerwart\" kann nicht angelegt werden."));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "Kilometerwart"));

    // An installer file that is not there, or too short to hold a trailer: the error exit with its code,
    // before anything is written.
    const std::string shortFile = folder_.Path() + "/kurz";
    std::ofstream(shortFile) << std::string(119, 'x');
    const struct {
        std::string selfPath;
        QString caption;
    } exits[] = {{folder_.Path() + "/fehlt", "(Fehlercode 0-2)"}, {shortFile, "(Fehlercode 0-13)"}};
    const auto entries = [this] {
        const fs::recursive_directory_iterator all(folder_.Home());
        return std::distance(fs::begin(all), fs::end(all));
    };
    const auto before = entries();
    for (const auto& exit : exits) {
        InstallerTestSeam::Arm();
        EXPECT_EQ(Run({exit.selfPath, "", "/bin/sh"}, {}), 1);
        ASSERT_EQ(InstallerTestSeam::Log().size(), 1u);
        EXPECT_EQ(InstallerTestSeam::Log()[0].caption, exit.caption);
        EXPECT_EQ(InstallerTestSeam::Log()[0].text,
                  "Auf die Installationsdatei ist kein Zugriff möglich (evtl. Datenträger beschädigt).");
    }
    EXPECT_EQ(entries(), before);
}

TEST_F(InstallerWindowTest, AProgramThatCannotBeWrittenCompletelyIsNotReportedAsInstalled) {
    // A disk that fills after 4000 bytes of a file: past the launcher's icon, short of the program.
    WriteInstaller("#!/bin/sh\n" + std::string(6000, 'k'));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    InstallerTestSeam::Arm();
    bool finished = true;
    Run(Setup(), {[&](InstallProcedure& procedure) {
            rlimit small = old;
            small.rlim_cur = 4000;
            ::setrlimit(RLIMIT_FSIZE, &small);
            procedure.Install();
            ::setrlimit(RLIMIT_FSIZE, &old);
            finished = procedure.Window()->EndButton()->text() == "Beenden";
        }});
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(finished);
    ASSERT_EQ(InstallerTestSeam::Log().size(), 1u);
    EXPECT_EQ(InstallerTestSeam::Log()[0].text,
              QString::fromStdString("Die Datei \"" + ProgramFolder() +
                                     "Kilometerwart\" kann nicht vollständig geschrieben werden."));
    EXPECT_FALSE(system_->ReadRegistryValue(
        os::RegistryRoot::LocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart", "UnInstallString"));
}

} // namespace
} // namespace kw::installer

#include "installer/window/InstallerDialogs.h"

#include "installer/window/NoScriptWindow.h"
#include "runtime/window/EnterOnButtons.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <cstdio>

namespace kw::installer {
namespace {

struct SeamState {
    bool armed = false;
    bool echo = false;
    std::deque<QString> answers;
    std::vector<InstallerTestSeam::Shown> log;
};

SeamState& Seam() {
    static SeamState state;
    return state;
}

} // namespace

void InstallerTestSeam::Arm(std::deque<QString> answers, bool echo) {
    Seam() = SeamState{true, echo, std::move(answers), {}};
}

bool InstallerTestSeam::Armed() {
    return Seam().armed;
}

void InstallerTestSeam::Reset() {
    Seam() = SeamState();
}

const std::vector<InstallerTestSeam::Shown>& InstallerTestSeam::Log() {
    return Seam().log;
}

void InstallerTestSeam::Record(const QString& text, const QString& caption) {
    Seam().log.push_back({text, caption});
    if (Seam().echo) {
        std::printf("%s%s\n", caption.isEmpty() ? "" : qPrintable(caption + QStringLiteral(": ")),
                    qPrintable(text));
        std::fflush(stdout);
    }
}

std::optional<QString> InstallerTestSeam::NextAnswer() {
    if (Seam().answers.empty()) {
        return std::nullopt;
    }
    QString answer = Seam().answers.front();
    Seam().answers.pop_front();
    return answer;
}

DialogSettingsAway::DialogSettingsAway() {
    if (folder_.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
    }
}

void ShowMessage(QWidget* parent, const QString& text, const QString& caption) {
    if (InstallerTestSeam::Armed()) {
        InstallerTestSeam::Record(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    LetEnterPressFocusedButton(&box);
    box.exec();
}

bool AskForSpecialist(QWidget* parent) {
    const QString text =
        QStringLiteral("Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!");
    if (InstallerTestSeam::Armed()) {
        InstallerTestSeam::Record(text, {});
        return InstallerTestSeam::NextAnswer().value_or(QString()) == QStringLiteral("Bin Spezialist");
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, parent);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbruch"), QMessageBox::RejectRole);
    QPushButton* specialist = box.addButton(QStringLiteral("Bin Spezialist"), QMessageBox::AcceptRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    LetEnterPressFocusedButton(&box);
    box.exec();
    return box.clickedButton() == specialist;
}

std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) {
    const QString title = QStringLiteral("Installationsordner wählen");
    if (InstallerTestSeam::Armed()) {
        InstallerTestSeam::Record(start, title);
        const QString folder = InstallerTestSeam::NextAnswer().value_or(QString());
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    }
    const QString folder = QFileDialog::getExistingDirectory(parent, title, start);
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

void ShowNoScriptWindow(QWidget* parent, const QString& programFolder) {
    NoScriptWindow window(programFolder, parent);
    if (InstallerTestSeam::Armed()) {
        InstallerTestSeam::Record(programFolder, window.objectName());
        return;
    }
    window.exec();
}

} // namespace kw::installer

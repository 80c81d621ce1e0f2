#include "logbook/uninstall/window/WinUninstall.h"

#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/uninstall/UninstallMode.h"
#include "runtime/window/EnterOnButtons.h"
#include "runtime/window/Keyboard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <deque>

namespace kw {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 80;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

struct SeamState {
    bool armed = false;
    std::deque<bool> answers;
    int asked = 0;
};

SeamState& Seam() {
    static SeamState state;
    return state;
}

} // namespace

WinUninstall::WinUninstall(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      units_(QApplication::font()) {
    setObjectName(QStringLiteral("$WINUNINSTALL"));
    setWindowTitle(QStringLiteral("Deinstallation"));

    auto* question = new QLabel(
        QStringLiteral(
            "Soll \"Mein Kilometer-Wart\" und alle damit erfassten Daten wirklich gelöscht werden?"),
        this);
    question->setObjectName(QStringLiteral("question"));
    question->setWordWrap(true);
    question->setTextFormat(Qt::PlainText);
    question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceInUnits(question, units_, 10, 10, kWidth - 20, 32);
    SetControlNumber(question, 1);

    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    PlaceInUnits(cancel, units_, 200, 50, kButtonWidth, kButtonHeight);
    SetControlNumber(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    PlaceInUnits(ok, units_, 40, 50, kButtonWidth, kButtonHeight);
    SetControlNumber(ok, 3);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    LetEnterPressFocusedButton(this);

    setFixedSize(units_.ToPixels(QSize(kWidth, kHeight)));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void WinUninstall::reject() {
    // Esc and the window manager's close request: only "OK" and "Abbruch" answer.
}

bool AskUninstall() {
    WinUninstall window;
    SeamState& seam = Seam();
    if (seam.armed) {
        ++seam.asked;
        bool answer = false;
        if (!seam.answers.empty()) {
            answer = seam.answers.front();
            seam.answers.pop_front();
        }
        return answer;
    }
    return window.exec() == QDialog::Accepted;
}

void UninstallWindowTestSeam::SetNextAnswers(std::vector<bool> answers) {
    SeamState& seam = Seam();
    seam.armed = true;
    seam.answers.insert(seam.answers.end(), answers.begin(), answers.end());
}

bool UninstallWindowTestSeam::Armed() {
    return Seam().armed;
}

int UninstallWindowTestSeam::TimesAsked() {
    return Seam().asked;
}

void UninstallWindowTestSeam::Reset() {
    Seam() = SeamState();
}

int RunUninstall(os::Os& os, std::string_view commandTail) {
    NoticeWindowPresenter notices;
    return RunUninstallMode(os, commandTail, notices, AskUninstall);
}

} // namespace kw

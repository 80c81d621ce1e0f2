#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace kw::installer {

// The installer's questions and messages. Tests answer them through InstallerTestSeam.
void ShowMessage(QWidget* parent, const QString& text, const QString& caption = {});
// "Abbruch" or "Bin Spezialist": true for the specialist.
bool AskForSpecialist(QWidget* parent);
// The folder chosen in "Installationsordner wählen", nothing when cancelled.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& start);
// $WINKEINCSCRIPT, until its button is pressed.
void ShowNoScriptWindow(QWidget* parent, const QString& programFolder);

// The folder dialog keeps its last folder and view in QtProject.conf among the user's settings, where
// an installation that is removed again would leave it behind. For as long as the installer runs, the
// settings of the user scope go into a temporary folder of their own, which ends with it.
class DialogSettingsAway {
public:
    DialogSettingsAway();

private:
    QTemporaryDir folder_;
};

// Lets tests and automated runs go through the installer without a person. Once armed, every
// message and window above is logged instead of shown and answered from the queue: "Bin Spezialist" or
// "Abbruch" for the question, a folder (empty: cancelled) for the folder choice; without an answer a
// message takes "OK", the question "Abbruch", the folder choice is cancelled. With echo, each message is
// also written to standard output as one line, for a test that runs the installer as a process.
class InstallerTestSeam {
public:
    struct Shown {
        QString text;
        QString caption;
    };
    static void Arm(std::deque<QString> answers = {}, bool echo = false);
    static bool Armed();
    static void Reset();
    static const std::vector<Shown>& Log();
    // Used by the functions above.
    static void Record(const QString& text, const QString& caption);
    static std::optional<QString> NextAnswer();
};

} // namespace kw::installer

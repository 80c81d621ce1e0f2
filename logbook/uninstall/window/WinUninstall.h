#pragma once

#include "runtime/window/DialogUnits.h"

#include <QDialog>
#include <string_view>
#include <vector>

namespace kw {

namespace os {
class Os;
}

// The question before the uninstall: caption "Deinstallation", 300 x 80 dialog units of the default
// font, centred, no close box. Its controls are named "question" (1), "cancel" (2) and "ok" (3). Only
// the two buttons answer: Esc and close requests are ignored.
class WinUninstall final : public QDialog {
    Q_OBJECT
public:
    explicit WinUninstall(QWidget* parent = nullptr);

    const DialogUnits& Units() const { return units_; }

public slots:
    void reject() override;

private:
    DialogUnits units_;
};

// Shows WinUninstall and waits for a button; true for "OK".
bool AskUninstall();

// Lets tests answer WinUninstall without a person: once armed, AskUninstall builds the window as usual
// and takes the next answer ("Abbruch" when none is left) instead of waiting.
class UninstallWindowTestSeam {
public:
    static void SetNextAnswers(std::vector<bool> answers);
    static bool Armed();
    // How often the window was shown while armed.
    static int TimesAsked();
    static void Reset();
};

// The uninstall mode with its windows: the notice window for refusals and WinUninstall for the
// question. The exit code.
int RunUninstall(os::Os& os, std::string_view commandTail);

} // namespace kw

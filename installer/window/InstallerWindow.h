#pragma once

#include "runtime/window/DialogUnits.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kw {
class BevelPanel;
}

namespace kw::installer {

// The installer's main window: title, footer line, status and progress while it checks and copies;
// then the target folder with the buttons to install, to change the folder and to leave.
class InstallerWindow final : public QWidget {
    Q_OBJECT
public:
    // The program folder is shown cut to this many characters.
    static constexpr int kShownFolderCharacters = 80;

    InstallerWindow();

    void SetTitle(const QString& text);
    void SetFooterLine(const QString& text);
    void SetIntroText(const QString& text);
    void SetStatus(const QString& text);
    void SetProgramFolder(const QString& folder);
    // Redraws the bar at once, and only when the value changes, so a copy of many blocks stays cheap.
    void SetProgress(int value);

    // The readability pass has ended: check mark, intro, folder, frame and buttons appear.
    void ShowReady();
    // Copying begins: check mark hidden, progress 0, status "Installationsverlauf".
    void ShowInstalling();
    // Everything is installed: the success text, the first two buttons disabled, "Beenden".
    void ShowFinished();

    QPushButton* StartButton() const { return start_; }
    QPushButton* ChangeButton() const { return change_; }
    QPushButton* EndButton() const { return end_; }
    const DialogUnits& Units() const { return units_; }

signals:
    void Opened();
    void CloseRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* AddText(int x, int y, int width, int pointSize, Qt::Alignment alignment, const QString& name);

    DialogUnits units_;
    QLabel* status_;
    QLabel* checkMark_;
    QProgressBar* progress_;
    QLabel* title_;
    QLabel* footer_;
    QLabel* intro_;
    QLabel* folder_;
    BevelPanel* buttonFrame_;
    QPushButton* start_;
    QPushButton* change_;
    QPushButton* end_;
    BevelPanel* successFrame_;
    QLabel* successText_;
    bool opened_ = false;
};

} // namespace kw::installer

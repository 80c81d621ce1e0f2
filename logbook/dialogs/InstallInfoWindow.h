#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace kw {

// The installation info: the program's picture, slogan, web sites and version, and the data folder
// in a field that can be selected and copied but not changed.
class InstallInfoWindow final : public QDialog {
    Q_OBJECT
public:
    // dataFolder: where the data files lie; empty for the current working directory.
    InstallInfoWindow(const QString& dataFolder, QWidget* logbookWindow);

    // The folder as the window shows it.
    static QString ShownFolder(const QString& dataFolder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowFolderEnd();

    QLineEdit* folder_;
};

// Shows the installation info beside the logbook window, modal on it; returns when it has closed.
void ShowInstallInfo(QWidget* logbookWindow, const QString& dataFolder);

} // namespace kw

#pragma once

#include <QDialog>

namespace kw::installer {

// Tells the user how to make the desktop shortcut by hand when the script that makes it cannot run.
class NoScriptWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShownFolderCharacters = 100;

    explicit NoScriptWindow(const QString& programFolder, QWidget* parent = nullptr);
};

} // namespace kw::installer

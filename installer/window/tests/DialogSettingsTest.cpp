// The folder dialog's remembered state stays out of the user's settings while the installer runs.
#include "installer/window/InstallerDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace kw::installer {
namespace {

TEST(DialogSettingsAway, TheFolderDialogLeavesNoQtProjectConf) {
    const QString usersFile = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    ASSERT_TRUE(usersFile.startsWith(QDir::homePath())) << usersFile.toStdString(); // the test's own home
    ASSERT_FALSE(QFile::exists(usersFile));
    {
        const DialogSettingsAway away;
        {
            QFileDialog dialog(nullptr, QStringLiteral("Installationsordner wählen"), QDir::homePath());
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.show();
            QApplication::processEvents();
            dialog.reject();
        }
        // The dialog did keep its state, only elsewhere.
        const QSettings kept(QSettings::UserScope, QStringLiteral("QtProject"));
        EXPECT_NE(kept.fileName(), usersFile);
        EXPECT_TRUE(kept.childGroups().contains(QStringLiteral("FileDialog")));
    }
    EXPECT_FALSE(QFile::exists(usersFile));
}

} // namespace
} // namespace kw::installer

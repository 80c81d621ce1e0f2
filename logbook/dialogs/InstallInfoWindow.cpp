#include "logbook/dialogs/InstallInfoWindow.h"

#include "logbook/dialogs/InfoLabels.h"
#include "runtime/window/DialogUnits.h"
#include "runtime/window/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace kw {
namespace {

const QColor kBackground(240, 240, 232);
const QColor kPublisherColour(120, 120, 104);
const QColor kFolderColour(64, 96, 64);

struct WebSite {
    const char* objectName;
    const char* address;
    int x, y;
};

constexpr WebSite kWebSites[] = {
    {"site1", "www.nordak-online.de", 130, 96},
    {"site2", "www.kilometer-wart.de", 135, 104},
    {"site3", "www.nordak-soft.de", 140, 112},
};

// The picture is narrower than the window: its right edge runs out into the background.
QPixmap PictureOn(const QColor& background) {
    QPixmap picture = StartPicture();
    QPainter painter(&picture);
    const qreal right = picture.deviceIndependentSize().width();
    QLinearGradient fade(right - 36, 0, right, 0);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(1, background);
    painter.fillRect(QRectF(right - 36, 0, 36, picture.deviceIndependentSize().height()), fade);
    return picture;
}

// Keeps a window that would stick out of the screen on it, so it can always be seen and closed.
QPoint OnScreen(QPoint at, QSize size, const QWidget* near) {
    const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return at;
    const QRect area = screen->availableGeometry();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    return at;
}

} // namespace

InstallInfoWindow::InstallInfoWindow(const QString& dataFolder, QWidget* logbookWindow)
    : QDialog(logbookWindow,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      folder_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("InstallInfoWindow"));
    setWindowTitle(QStringLiteral("Installationsinfo"));
    setWindowIcon(WindowIcon(QStringLiteral(":/icons/leer")));
    setWindowModality(logbookWindow != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    setFont(QFont(QStringLiteral("Arial"), 10));
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);
    setAutoFillBackground(true);
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(QSize(221, 148)));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(PictureOn(kBackground));
    picture->adjustSize();
    picture->move(0, 0);

    AddInfoLabel(this, units, {.objectName = "slogan", .text = kSlogan, .y = 40, .width = 221});
    AddInfoLabel(this, units,
                 {.objectName = "freeware",
                  .text = QStringLiteral("als Freeware auf"),
                  .x = 36,
                  .y = 96,
                  .colour = kPublisherColour});
    for (const WebSite& site : kWebSites) {
        AddInfoLabel(this, units,
                     {.objectName = site.objectName,
                      .text = QString::fromLatin1(site.address),
                      .x = site.x,
                      .y = site.y,
                      .pointSize = 11,
                      .colour = kPublisherColour});
    }
    AddInfoLabel(this, units,
                 {.objectName = "version", .text = kVersionText, .x = 30, .y = 112, .colour = kInfoGrey});
    AddInfoLabel(this, units,
                 {.objectName = "folderPrompt",
                  .text = QStringLiteral("Daten-Ordner:"),
                  .x = 2,
                  .y = 134,
                  .pointSize = 8,
                  .bold = false,
                  .colour = kFolderColour});

    folder_->setObjectName(QStringLiteral("dataFolder"));
    QFont small = font();
    small.setPointSize(8);
    folder_->setFont(small);
    folder_->setReadOnly(true);
    folder_->setFrame(false);
    QPalette text = folder_->palette();
    text.setColor(QPalette::Text, kFolderColour);
    text.setColor(QPalette::Base, Qt::transparent);
    folder_->setPalette(text);
    folder_->setText(ShownFolder(dataFolder));
    // At 140, not 141: the field ends with the window (148) instead of running past its lower edge.
    PlaceInUnits(folder_, units, 2, 140, 218, 8);

    if (logbookWindow != nullptr) {
        const QPoint at =
            logbookWindow->pos() + DialogUnits(logbookWindow->font()).ToPixels(QPoint(-90, -47));
        move(OnScreen(at, frameGeometry().size(), logbookWindow));
    }
}

QString InstallInfoWindow::ShownFolder(const QString& dataFolder) {
    int end = static_cast<int>(dataFolder.size());
    while (end > 0 && dataFolder[end - 1] == QLatin1Char(' '))
        --end;
    if (end == 0)
        return QDir::toNativeSeparators(QDir::currentPath() + QLatin1Char('/'));
    return dataFolder.left(end);
}

void InstallInfoWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowFolderEnd();
}

void InstallInfoWindow::ShowFolderEnd() {
    // From the start first, so that the field scrolls to the end only as far as needed.
    folder_->setCursorPosition(0);
    folder_->deselect();
    folder_->setCursorPosition(static_cast<int>(folder_->text().size()));
}

void ShowInstallInfo(QWidget* logbookWindow, const QString& dataFolder) {
    InstallInfoWindow window(dataFolder, logbookWindow);
    window.exec();
}

} // namespace kw

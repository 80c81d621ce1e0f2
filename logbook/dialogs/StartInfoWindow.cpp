#include "logbook/dialogs/StartInfoWindow.h"

#include "logbook/dialogs/InfoLabels.h"
#include "runtime/window/DialogUnits.h"
#include "runtime/window/Pictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace kw {

StartInfoWindow::StartInfoWindow(std::chrono::milliseconds lifetime)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("StartInfoWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // It opens with the logbook window: above it, to be seen, without taking the keyboard from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Kilometer-Wart"));
    setWindowIcon(WindowIcon(QStringLiteral(":/icons/car18")));
    setFont(QFont(QStringLiteral("Arial"), 8));
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(QSize(258, 150)));

    AddInfoLabel(this, units, {.objectName = "slogan", .text = kSlogan, .y = 40, .width = 258});
    AddInfoLabel(this, units,
                 {.objectName = "version", .text = kVersionText, .x = 42, .y = 128, .colour = kInfoGrey});

    lifetime_.setSingleShot(true);
    lifetime_.setInterval(lifetime);
    connect(&lifetime_, &QTimer::timeout, this, &QWidget::close);
}

void StartInfoWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!lifetime_.isActive())
        lifetime_.start();
}

void StartInfoWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Filled without distortion: scaled to the width, cut at the bottom, where only road is.
    const QPixmap picture = StartPicture();
    const QSizeF scaled = picture.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatioByExpanding);
    painter.drawPixmap(QRectF(QPointF((width() - scaled.width()) / 2, 0), scaled), picture,
                       QRectF(picture.rect()));
    painter.setPen(QPen(kInfoGrey, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void StartInfoWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        close();
    else
        QWidget::mousePressEvent(event);
}

void StartInfoWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

StartInfoWindow* ShowStartInfo(std::chrono::milliseconds lifetime) {
    auto* window = new StartInfoWindow(lifetime);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    return window;
}

} // namespace kw

#include "logbook/print/PreviewControls.h"

#include "runtime/report/Report.h"
#include "runtime/window/Pictures.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kw {

PreviewBackground::PreviewBackground(QWidget* parent)
    : QWidget(parent), tile_(PngPicture(QStringLiteral(":/pictures/sandston.png"))) {}

void PreviewBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (tile_.isNull()) {
        painter.fillRect(rect(), QColor(72, 61, 139));
    } else {
        painter.drawTiledPixmap(rect(), tile_);
    }
}

void PreviewSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PreviewPage::SetPage(const QPicture* page, QSizeF pageUnits) {
    page_ = page;
    pageUnits_ = pageUnits;
    update();
}

void PreviewPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (page_ == nullptr || pageUnits_.isEmpty()) {
        return;
    }
    const QSizeF fitted = pageUnits_.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, 0), fitted);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    PlayPage(painter, *page_, pageUnits_, target);
}

PreviewZoomArea::PreviewZoomArea(QWidget* parent) : QWidget(parent) {
    const QPixmap cursor = PngPicture(QStringLiteral(":/cursors/zoom.png"));
    if (!cursor.isNull()) {
        setCursor(QCursor(cursor, 12, 14));
    }
}

void PreviewZoomArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PreviewZoomArea::wheelEvent(QWheelEvent* event) {
    if (wheelTarget_ != nullptr && wheelTarget_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
        QCoreApplication::sendEvent(wheelTarget_->verticalScrollBar(), event);
        return;
    }
    QWidget::wheelEvent(event);
}

void PagingScrollArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

} // namespace kw

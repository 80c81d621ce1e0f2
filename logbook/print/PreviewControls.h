#pragma once

#include <QPicture>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>

namespace kw {

// The window's content: the background picture repeated over the whole area.
class PreviewBackground : public QWidget {
public:
    explicit PreviewBackground(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap tile_;
};

// The white sheet with a thin black outline behind the page.
class PreviewSheet : public QWidget {
public:
    explicit PreviewSheet(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One page image, fitted into the widget with the page's proportions kept.
class PreviewPage : public QWidget {
public:
    explicit PreviewPage(QWidget* parent) : QWidget(parent) {}
    void SetPage(const QPicture* page, QSizeF pageUnits);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPicture* page_ = nullptr;
    QSizeF pageUnits_;
};

// The clickable area over the page: the zoom cursor, a click as its accepted event; the mouse wheel
// scrolls the page image below it.
class PreviewZoomArea : public QWidget {
    Q_OBJECT
public:
    explicit PreviewZoomArea(QWidget* parent);
    void SetWheelTarget(QScrollArea* target) { wheelTarget_ = target; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QScrollArea* wheelTarget_ = nullptr;
};

// A scroll area that leaves PgUp and PgDn to its window, where they turn the pages.
class PagingScrollArea : public QScrollArea {
public:
    explicit PagingScrollArea(QWidget* parent) : QScrollArea(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kw

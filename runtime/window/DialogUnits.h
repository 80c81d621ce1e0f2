#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kw {

// Dialog units of one font: x and width in quarters of the font's average character width, y and
// height in eighths of its character height. Windows are laid out in these units so that they
// scale with the font and the screen.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // Given base units in pixels: the average character width and the character height.
    DialogUnits(int baseWidth, int baseHeight);

    // The average character width as Windows takes it: the width of the 52 letters A-Z and a-z,
    // divided by 52 and rounded half up.
    static int AverageCharWidth(int widthOf52Letters);

    int BaseWidth() const { return baseWidth_; }
    int BaseHeight() const { return baseHeight_; }

    int XToPixels(int x) const;
    int YToPixels(int y) const;
    int XFromPixels(int px) const;
    int YFromPixels(int px) const;

    QPoint ToPixels(QPoint units) const { return {XToPixels(units.x()), YToPixels(units.y())}; }
    QSize ToPixels(QSize units) const { return {XToPixels(units.width()), YToPixels(units.height())}; }
    QRect ToPixels(const QRect& units) const { return {ToPixels(units.topLeft()), ToPixels(units.size())}; }
    QPoint FromPixels(QPoint px) const { return {XFromPixels(px.x()), YFromPixels(px.y())}; }
    QSize FromPixels(QSize px) const { return {XFromPixels(px.width()), YFromPixels(px.height())}; }
    QRect FromPixels(const QRect& px) const { return {FromPixels(px.topLeft()), FromPixels(px.size())}; }

private:
    int baseWidth_;
    int baseHeight_;
};

// Places a control, or moves and sizes a window, at a rectangle given in dialog units.
void PlaceInUnits(QWidget* widget, const DialogUnits& units, const QRect& rect);
void PlaceInUnits(QWidget* widget, const DialogUnits& units, int x, int y, int width, int height);

// The widget's position and size in dialog units: a window's on the screen, a control's in its parent.
QRect GeometryInUnits(const QWidget* widget, const DialogUnits& units);

} // namespace kw

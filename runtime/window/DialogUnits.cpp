#include "runtime/window/DialogUnits.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace kw {

namespace {

// a * b / c rounded to the nearest whole number, halves away from zero, as the Windows MulDiv does.
int MulDiv(int a, int b, int c) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = c / 2;
    const std::int64_t result = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(result);
}

int WidthOf52Letters(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(
        QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
    : baseWidth_(AverageCharWidth(WidthOf52Letters(font))), baseHeight_(QFontMetrics(font).height()) {
    if (baseWidth_ < 1)
        baseWidth_ = 1;
    if (baseHeight_ < 1)
        baseHeight_ = 1;
}

DialogUnits::DialogUnits(int baseWidth, int baseHeight)
    : baseWidth_(baseWidth < 1 ? 1 : baseWidth), baseHeight_(baseHeight < 1 ? 1 : baseHeight) {}

int DialogUnits::AverageCharWidth(int widthOf52Letters) {
    return (widthOf52Letters / 26 + 1) / 2;
}

int DialogUnits::XToPixels(int x) const {
    return MulDiv(x, baseWidth_, 4);
}
int DialogUnits::YToPixels(int y) const {
    return MulDiv(y, baseHeight_, 8);
}
int DialogUnits::XFromPixels(int px) const {
    return MulDiv(px, 4, baseWidth_);
}
int DialogUnits::YFromPixels(int px) const {
    return MulDiv(px, 8, baseHeight_);
}

void PlaceInUnits(QWidget* widget, const DialogUnits& units, const QRect& rect) {
    widget->setGeometry(units.ToPixels(rect));
}

void PlaceInUnits(QWidget* widget, const DialogUnits& units, int x, int y, int width, int height) {
    PlaceInUnits(widget, units, QRect(x, y, width, height));
}

QRect GeometryInUnits(const QWidget* widget, const DialogUnits& units) {
    return units.FromPixels(widget->geometry());
}

} // namespace kw

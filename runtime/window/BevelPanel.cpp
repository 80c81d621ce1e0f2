#include "runtime/window/BevelPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace kw {

namespace {

// Draws one bevel along the edge of `rect` and returns what lies inside it.
QRect DrawBevel(QPainter& painter, const QRect& rect, const QPalette& palette, BevelPanel::Bevel bevel,
                int depth) {
    if (bevel == BevelPanel::Bevel::None || depth <= 0)
        return rect;
    qDrawShadePanel(&painter, rect, palette, bevel == BevelPanel::Bevel::Sunken, depth);
    return rect.adjusted(depth, depth, -depth, -depth);
}

} // namespace

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {}

void BevelPanel::SetOuter(Bevel bevel, int depth) {
    outer_ = bevel;
    outerDepth_ = depth;
    update();
}

void BevelPanel::SetInner(Bevel bevel, int depth) {
    inner_ = bevel;
    innerDepth_ = depth;
    update();
}

void BevelPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect inside = DrawBevel(painter, rect(), palette(), outer_, outerDepth_);
    DrawBevel(painter, inside, palette(), inner_, innerDepth_);
}

} // namespace kw

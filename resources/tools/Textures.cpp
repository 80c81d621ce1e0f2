#include "Noise.h"
#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <random>

namespace kw::draw {
namespace {

int Channel(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// Lines that leave the tile come back in on the other side.
void StrokeWrapped(QPainter& painter, const QLineF& line, int size) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            painter.drawLine(line.translated(dx * size, dy * size));
}

} // namespace

QImage DrawSandstoneTile() {
    constexpr int kSize = 256;
    QImage tile(kSize, kSize, QImage::Format_RGB32);
    const TileNoise clouds(kSize, 4, 5, 301);
    const TileNoise grain(kSize, 128, 1, 307);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double light = (clouds.At(x, y) - 0.5) * 34.0 + (grain.At(x, y) - 0.5) * 10.0;
            tile.setPixel(x, y, qRgb(Channel(50 + light), Channel(60 + light), Channel(92 + light * 1.2)));
        }
    }
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    std::mt19937 random(1401);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double angle = -0.62; // rising to the right, a little flatter than 45 degrees
    for (int i = 0; i < 1100; ++i) {
        const double length = 5.0 + 36.0 * unit(random) * unit(random);
        const QPointF start(unit(random) * kSize, unit(random) * kSize);
        const double a = angle + (unit(random) - 0.5) * 0.08;
        const QPointF end = start + QPointF(std::cos(a), std::sin(a)) * length;
        const int alpha = 18 + static_cast<int>(60 * unit(random) * unit(random));
        painter.setPen(
            QPen(QColor(190, 200, 226, alpha), 0.5 + 0.6 * unit(random), Qt::SolidLine, Qt::RoundCap));
        StrokeWrapped(painter, QLineF(start, end), kSize);
    }
    return tile;
}

QImage DrawCalmBackground() {
    constexpr int kSize = 256;
    QImage tile(kSize, kSize, QImage::Format_RGB32);
    const TileNoise mottle(kSize, 3, 4, 503);
    const TileNoise fibres(kSize, 64, 2, 509);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double light = (mottle.At(x, y) - 0.5) * 10.0 + (fibres.At(x, y) - 0.5) * 4.0;
            tile.setPixel(x, y, qRgb(Channel(236 + light), Channel(234 + light), Channel(224 + light * 0.8)));
        }
    }
    return tile;
}

QImage DrawZoomCursor() {
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    QPainter painter(&cursor);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(12.0, 14.0); // the hot spot
    const double radius = 8.0;

    // Handle, with a light rim so it shows on dark pages too.
    const QPointF handleStart = centre + QPointF(radius, radius) * 0.72;
    const QPointF handleEnd(28.5, 30.5);
    painter.setPen(QPen(Qt::white, 6.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(handleStart, handleEnd);
    painter.setPen(QPen(QColor(40, 40, 40), 3.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(handleStart, handleEnd);

    // Glass and rim.
    painter.setPen(QPen(Qt::white, 4.4));
    painter.setBrush(QColor(225, 240, 255, 170));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(Qt::black, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(8, 13, 9, 2), Qt::black);
    painter.fillRect(QRect(11, 10, 2, 9), Qt::black);
    return cursor;
}

} // namespace kw::draw

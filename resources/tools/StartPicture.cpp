#include "Noise.h"
#include "Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <random>

namespace kw::draw {
namespace {

constexpr int kWidth = 385;
constexpr int kHeight = 262;
constexpr double kHorizon = 132.0; // screen row of the horizon
constexpr double kVanishX = 192.5; // screen column of the vanishing point
constexpr double kFocal = 260.0;   // pixels per metre at one metre's distance
constexpr double kEyeHeight = 5.0; // metres above the road: the view from a bridge
constexpr double kRoadHalf = 6.0;  // metres from the middle of the carriageway to its edge
constexpr double kHazeDepth = 420.0;

const QColor kHaze(206, 209, 210);

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor Shade(const QColor& c, double amount) {
    return Mix(c, amount > 0 ? QColor(Qt::white) : QColor(Qt::black), std::abs(amount));
}

double HazeAt(double depth) {
    return 1.0 - std::exp(-depth / kHazeDepth);
}

// Ground seen from the camera: what lies at lateral offset x (metres) and depth z.
QColor GroundColour(double x, double z, const TileNoise& noise) {
    const double ax = std::abs(x);
    const float grain = noise.At(static_cast<float>(x * 9.0 + 1000.0), static_cast<float>(z * 2.0));
    QColor colour;
    if (ax < kRoadHalf) {
        colour = Shade(QColor(92, 94, 97), (grain - 0.5) * 0.25);
        const bool edgeLine = ax > kRoadHalf - 0.45 && ax < kRoadHalf - 0.25;
        const bool laneLine = std::abs(ax - 2.0) < 0.09 && std::fmod(z, 18.0) < 6.0;
        if (edgeLine || laneLine)
            colour = QColor(232, 232, 226);
    } else if (ax < kRoadHalf + 1.2) {
        colour = Shade(QColor(128, 124, 112), (grain - 0.5) * 0.3); // gravel shoulder
    } else {
        const float patch = noise.At(static_cast<float>(x * 0.8 + 300.0), static_cast<float>(z * 0.15));
        colour = Shade(Mix(QColor(86, 112, 58), QColor(122, 134, 70), patch), (grain - 0.5) * 0.35);
    }
    return Mix(colour, kHaze, HazeAt(z));
}

QColor SkyColour(double sx, double sy, const TileNoise& noise) {
    const double t = sy / kHorizon; // 0 at the top, 1 at the horizon
    QColor base = Mix(QColor(112, 118, 128), QColor(212, 214, 216), std::pow(t, 1.4));
    // Flat cloud banks, stretched more the nearer they are to the horizon.
    const double stretch = 1.0 + 3.0 * t;
    const float cloud = noise.At(static_cast<float>(sx * 1.3 / stretch + 50.0), static_cast<float>(sy * 3.2));
    const double light = (cloud - 0.5) * 0.9;
    return light > 0 ? Mix(base, QColor(236, 236, 236), light) : Mix(base, QColor(80, 84, 92), -light * 0.8);
}

void PaintSkyAndGround(QImage& image) {
    const TileNoise ground(512, 8, 5, 11);
    const TileNoise sky(512, 4, 5, 23);
    constexpr int kSamples = 3;
    for (int py = 0; py < kHeight; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < kWidth; ++px) {
            double r = 0, g = 0, b = 0;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    const double sx = px + (i + 0.5) / kSamples;
                    const double sy = py + (j + 0.5) / kSamples;
                    QColor c;
                    if (sy < kHorizon) {
                        c = SkyColour(sx, sy, sky);
                    } else {
                        const double z = kFocal * kEyeHeight / std::max(sy - kHorizon, 0.05);
                        const double x = (sx - kVanishX) * z / kFocal;
                        c = GroundColour(x, z, ground);
                    }
                    r += c.redF();
                    g += c.greenF();
                    b += c.blueF();
                }
            }
            constexpr double n = kSamples * kSamples;
            line[px] = qRgb(static_cast<int>(r / n * 255), static_cast<int>(g / n * 255),
                            static_cast<int>(b / n * 255));
        }
    }
}

// The woods far away: a ragged dark band sitting on the horizon.
void PaintDistantWoods(QPainter& painter) {
    const TileNoise noise(1024, 16, 4, 5);
    QPainterPath band;
    band.moveTo(0, kHorizon + 1);
    for (int x = 0; x <= kWidth; ++x) {
        const double nearRoad = std::abs(x - kVanishX) < 6 ? 0.4 : 1.0;
        const double height = (2.0 + 7.0 * noise.At(static_cast<float>(x * 2.0), 7.0f)) * nearRoad;
        band.lineTo(x, kHorizon - height);
    }
    band.lineTo(kWidth, kHorizon + 1);
    band.closeSubpath();
    painter.fillPath(band, Mix(QColor(58, 74, 60), kHaze, 0.62));
}

struct Tree {
    double x;      // metres from the road's middle
    double z;      // depth in metres
    double height; // metres
    double width;  // metres across the crown
    int shade;
};

void PaintTree(QPainter& painter, const Tree& tree, std::mt19937& random) {
    const double scale = kFocal / tree.z;
    const double baseX = kVanishX + tree.x * scale;
    const double baseY = kHorizon + kEyeHeight * scale;
    const double haze = HazeAt(tree.z);
    const double h = tree.height * scale;
    const double w = tree.width * scale;
    if (baseX + w < 0 || baseX - w > kWidth)
        return;
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    const QColor trunk = Mix(QColor(62, 50, 40), kHaze, haze);
    painter.fillRect(QRectF(baseX - 0.05 * w, baseY - 0.42 * h, 0.1 * w, 0.42 * h), trunk);

    // A leafy crown out of many overlapping clumps, lit from the upper left.
    const QColor leaves = Mix(QColor(40 + tree.shade, 70 + tree.shade, 34 + tree.shade / 2), kHaze, haze);
    const QColor dark = Mix(Shade(leaves, -0.45), kHaze, haze * 0.5);
    const QColor light = Mix(Shade(leaves, 0.25), kHaze, haze * 0.5);
    const double crownTop = baseY - h;
    const double crownBottom = baseY - 0.32 * h;
    const int clumps = 11;
    for (int i = 0; i < clumps; ++i) {
        const double t = static_cast<double>(i) / (clumps - 1);
        const double cy =
            crownTop + (crownBottom - crownTop) * (0.25 + 0.6 * (1.0 - t) * unit(random) + 0.1 * t);
        const double spread = std::sin(3.14159 * (cy - crownTop) / (crownBottom - crownTop));
        const double cx = baseX + (unit(random) - 0.5) * 0.75 * w * std::max(spread, 0.35);
        const double r = w * (0.17 + 0.12 * unit(random));
        QRadialGradient fill(cx - r * 0.4, cy - r * 0.45, r * 1.35);
        fill.setColorAt(0, light);
        fill.setColorAt(0.5, leaves);
        fill.setColorAt(1, dark);
        painter.setBrush(fill);
        painter.drawEllipse(QPointF(cx, cy), r * (0.9 + 0.3 * unit(random)), r);
    }
    // Single leaves and gaps break the outline of the clumps on the nearer trees.
    const int leavesShown = static_cast<int>(std::min(w * 2.5, 160.0));
    for (int i = 0; i < leavesShown; ++i) {
        const double cy = crownTop + (crownBottom - crownTop) * unit(random);
        const double spread = std::sin(3.14159 * (cy - crownTop) / (crownBottom - crownTop));
        const double cx = baseX + (unit(random) - 0.5) * 0.8 * w * std::max(spread, 0.3);
        const double r = std::max(w * (0.025 + 0.03 * unit(random)), 0.5);
        QColor leaf = unit(random) < 0.55 ? light : dark;
        leaf.setAlpha(150);
        painter.setBrush(leaf);
        painter.drawEllipse(QPointF(cx, cy), r * 1.3, r);
    }
}

void PaintTrees(QPainter& painter) {
    std::mt19937 random(2014);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Tree> trees;
    for (int side : {-1, 1}) {
        for (double z = 14.0; z < 700.0; z += 5.0 + 0.035 * z * (0.6 + unit(random))) {
            for (int row = 0; row < 3; ++row) {
                if (row > 0 && unit(random) < 0.3)
                    continue;
                Tree tree;
                tree.x = side * (kRoadHalf + 5.0 + row * 4.5 + 2.5 * unit(random));
                tree.z = z + 3.0 * unit(random);
                tree.height = 11.0 + 7.0 * unit(random);
                tree.width = 5.5 + 3.0 * unit(random);
                tree.shade = static_cast<int>(unit(random) * 30.0);
                trees.push_back(tree);
            }
        }
    }
    std::sort(trees.begin(), trees.end(), [](const Tree& a, const Tree& b) { return a.z > b.z; });
    painter.setPen(Qt::NoPen);
    for (const Tree& tree : trees)
        PaintTree(painter, tree, random);
}

// Rough weathered stone: sand grey with darker veins and pores.
QImage StoneTexture() {
    QImage stone(256, 128, QImage::Format_RGB32);
    const TileNoise coarse(256, 6, 4, 77);
    const TileNoise fine(256, 64, 2, 91);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int y = 0; y < stone.height(); ++y) {
        for (int x = 0; x < stone.width(); ++x) {
            const double vein = coarse.At(static_cast<float>(x), static_cast<float>(y * 2));
            const double grain = fine.At(static_cast<float>(x), static_cast<float>(y));
            QColor c = Mix(QColor(150, 140, 124), QColor(214, 206, 188), vein);
            c = Shade(c, (grain - 0.5) * 0.35);
            if (unit(random) < 0.04)
                c = Shade(c, -0.3);
            stone.setPixel(x, y, c.rgb());
        }
    }
    return stone;
}

void PaintTitle(QPainter& painter) {
    QFont font(QStringLiteral("P052"));
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Bold);
    font.setPixelSize(40);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("MEIN KILOMETER-WART"));
    const QRectF box = text.boundingRect();
    const double scale = std::min(368.0 / box.width(), 1.0);
    QTransform fit;
    fit.translate(kWidth / 2.0, 14.0);
    fit.scale(scale, 1.0);
    fit.translate(-box.center().x(), -box.top());
    const QPainterPath title = fit.map(text);

    for (int d = 1; d <= 3; ++d)
        painter.fillPath(title.translated(d, d), QColor(24, 24, 28, 80));
    painter.fillPath(title, QBrush(StoneTexture()));
    painter.save();
    painter.setClipPath(title);
    painter.strokePath(title.translated(1.2, 1.2), QPen(QColor(255, 250, 236, 150), 1.8));
    painter.strokePath(title.translated(-1.2, -1.2), QPen(QColor(40, 34, 28, 140), 1.8));
    painter.restore();
    painter.strokePath(title, QPen(QColor(70, 64, 56), 0.7));
}

// The lower part fades towards the windows' light background, so the texts set on it stay readable.
void PaintFade(QPainter& painter) {
    constexpr double kTop = 148.0;
    QLinearGradient fade(0, kTop, 0, kHeight);
    fade.setColorAt(0, QColor(240, 240, 232, 0));
    fade.setColorAt(0.35, QColor(240, 240, 232, 165));
    fade.setColorAt(1, QColor(240, 240, 232, 225));
    painter.fillRect(QRectF(0, kTop, kWidth, kHeight - kTop), fade);
}

} // namespace

QImage DrawStartPicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    PaintSkyAndGround(image);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintDistantWoods(painter);
    PaintTrees(painter);
    PaintFade(painter);
    PaintTitle(painter);
    return image;
}

} // namespace kw::draw

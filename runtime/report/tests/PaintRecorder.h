/*
 * A QPainter opened on RecordingDevice or RecordingPrinter draws through the RecordingEngine each
 * of them owns. That engine maps every text, line and shape through the painter's combined
 * transform before storing it, so the stored values are device pixels whatever scaling the
 * painting code set up. Everything drawn goes to the last entry of the engine's page list. The
 * device only ever has its first page, while the printer appends one for each newPage call. Units
 * turns stored pixels back into report units for comparison with a layout.
 */
#pragma once

// Paint devices for tests that record what is drawn on them (texts, rectangles, lines) in device
// coordinates, page by page, instead of rasterising it.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTextItem>
#include <vector>

namespace kw::test {

// One drawn text run: where its baseline starts in device pixels, its advance scaled by the
// transform's horizontal factor, and the font the item carried.
struct RecordedText {
    QPointF baseline;
    double width = 0;
    QString text;
    QFont font;
};

// fill is the colour of the painter's brush at drawing time; shapes drawn without a brush go to
// RecordedPage::outlines instead.
struct RecordedRect {
    QRectF rect;
    QColor fill;
};

struct RecordedPage {
    std::vector<RecordedText> texts;
    std::vector<RecordedRect> rects;
    std::vector<QLineF> lines;
    std::vector<QRectF> outlines; // bounding boxes of unfilled shapes such as frames

    // The first text that equals `text`, or nullptr.
    const RecordedText* Find(const QString& text) const {
        // The pointer points into texts, so it stays valid only while no further text is added to
        // this page.
        for (const RecordedText& item : texts) {
            if (item.text == text) {
                return &item;
            }
        }
        return nullptr;
    }
};

class RecordingEngine final : public QPaintEngine {
public:
    // Claims every feature, so the painter has no reason to turn one primitive into others before
    // handing it over.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Starts with one page, so a device that never starts a new page, such as RecordingDevice,
    // records into pages.front(); every draw call appends to pages.back().
    std::vector<RecordedPage> pages{1};

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // State changes need no handling: each draw call reads the painter's current transform and
    // brush itself.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    // Pixmaps are not recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QTransform t = painter()->combinedTransform();
        // item.width() is in the painter's coordinates and m11 scales it to device pixels, which
        // holds only while the transform has no rotation or shear; e.g. a text 100 wide played at
        // scale 0.5 records as 50 pixels.
        pages.back().texts.push_back({t.map(p), item.width() * t.m11(), item.text(), item.font()});
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Shape(painter()->combinedTransform().mapRect(rects[i]));
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Shape(painter()->combinedTransform().mapRect(QRectF(rects[i])));
        }
    }
    void drawLines(const QLineF* lines, int count) override {
        const QTransform t = painter()->combinedTransform();
        for (int i = 0; i < count; ++i) {
            pages.back().lines.push_back(t.map(lines[i]));
        }
    }
    // Integer lines go one by one through the floating-point overload, so the transform is applied
    // there, once.
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    // Paths, such as a rounded frame, keep only the bounding box of the mapped path.
    void drawPath(const QPainterPath& path) override {
        Shape(painter()->combinedTransform().map(path).boundingRect());
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // A polyline of n points becomes n - 1 separate segments; with fewer than 2 points nothing
        // is recorded.
        if (mode == PolylineMode) {
            const QTransform t = painter()->combinedTransform();
            for (int i = 1; i < count; ++i) {
                pages.back().lines.push_back(t.map(QLineF(points[i - 1], points[i])));
            }
            return;
        }
        // Any other polygon keeps only its mapped bounding box.
        QPolygonF polygon;
        for (int i = 0; i < count; ++i) {
            polygon << points[i];
        }
        Shape(painter()->combinedTransform().map(polygon).boundingRect());
    }

private:
    // Filled shapes go to rects with their fill, outlines to outlines.
    void Shape(const QRectF& box) {
        const QBrush brush = painter()->brush();
        if (brush.style() == Qt::NoBrush) {
            pages.back().outlines.push_back(box);
        } else {
            pages.back().rects.push_back({box, brush.color()});
        }
    }
};

// A sheet of A4 at the given resolution.
class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(int dpi) : dpi_(dpi) {}
    RecordingEngine engine;

    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    // An A4 sheet of 210 by 297 mm in pixels at dpi_: at 1200 dpi, 9921.26 rounds to 9921 and
    // 14031.496 to 14031.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return qRound(210 / 25.4 * dpi_);
        case PdmHeight:
            return qRound(297 / 25.4 * dpi_);
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmNumColors:
            return 256;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Any other metric reads as 0.
        return 0;
    }

private:
    int dpi_;
};

// A printer whose pages are recorded instead of printed.
class RecordingPrinter final : public QPrinter {
public:
    RecordingPrinter() : QPrinter(QPrinter::HighResolution) {}
    RecordingEngine engine;

    // Painters ask the device for its engine, so every painter on this printer draws into the
    // recording rather than into the printer's own engine.
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    // Each new page starts an empty record, so the engine holds one page more than the number of
    // newPage calls.
    bool newPage() override {
        engine.pages.emplace_back();
        return true;
    }
};

// Report units from device pixels of a device with that resolution.
inline double Units(double pixels, int dpi) {
    // E.g. 1200 pixels at 1200 dpi are one inch, 25 units: the body's top edge at 25 units lies at
    // pixel 1200.
    return pixels * 25.0 / dpi;
}

} // namespace kw::test

#pragma once

#include <QColor>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

namespace kw {

// Report positions and sizes are in units of 1/25 inch. Page images are recorded at a fixed logical
// resolution and scaled to the device they are played onto, so one page image serves screen, image,
// PDF and printer alike.
inline constexpr double kUnitsPerInch = 25.0;
inline constexpr double kLogicalDpi = 1200.0;
inline constexpr double kLogicalPerUnit = kLogicalDpi / kUnitsPerInch;

inline constexpr double UnitsToLogical(double units) {
    return units * kLogicalPerUnit;
}
inline constexpr double LogicalToUnits(double logical) {
    return logical / kLogicalPerUnit;
}

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double points = 10.0;
    bool bold = false;
};

enum class ControlKind {
    Text,
    Line,            // horizontal, from (x, y), width long; thin black
    Rectangle,       // thin black outline, not filled
    RoundedFrame,    // as Rectangle with rounded corners
    FilledRectangle, // filled with the control's fill colour, no outline
};

// What a text control prints; it is asked each time its band is printed, with the current page number.
using TextSource = std::function<QString(int page)>;

TextSource Literal(QString text);
TextSource PageNumber();

struct ReportControl {
    int number = 0; // to change fill or height while printing; 0 when never changed
    ControlKind kind = ControlKind::Text;
    double x = 0;
    double y = 0;
    // Text: 0 takes the width of widthSample when given, else the width of the printed text.
    double width = 0;
    // Text: 0 takes the height of the font's line.
    double height = 0;
    QString widthSample;
    ReportFont font;
    bool alignRight = false;
    bool cutAtWidth = false; // drops the characters that do not fit entirely into the width
    TextSource text;
    QColor fill = Qt::white;
};

struct ReportBand {
    int number = 0;
    std::vector<ReportControl> controls;
};

struct ReportLayout {
    QPageSize::PageSizeId paper = QPageSize::A4; // portrait
    QRectF body{25, 25, 170, 232};
    QString jobName;
    ReportBand header; // positions relative to the page; printed on top of every page
    std::vector<ReportBand>
        bands; // positions relative to the band, whose top-left lies on the body's left edge
};

// Page size of the layout's paper in report units.
QSizeF PageSizeUnits(QPageSize::PageSizeId paper);

} // namespace kw

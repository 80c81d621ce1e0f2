#include "runtime/report/Report.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>

namespace kw {

namespace {

// Radius of the rounded frame's corners, in report units.
constexpr double kCornerRadius = 1.0;

QFont MakeFont(const ReportFont& wanted) {
    QFont font(wanted.family);
    // Pixel sizes at the logical resolution keep the text the same size on every device.
    font.setPixelSize(std::max(1, qRound(wanted.points / 72.0 * kLogicalDpi)));
    font.setBold(wanted.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool IsBlankText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The longest beginning of a text too wide for the width that fits entirely into it.
QString CutToWidth(const QString& text, const QFontMetricsF& metrics, double width) {
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    if (low > 0 && text.at(low - 1).isHighSurrogate()) {
        --low;
    }
    return text.left(low);
}

// Texts measured per control and kept: a logbook repeats its routes and numbers from row to row.
constexpr qsizetype kKeptWidths = 4096;

} // namespace

TextSource Literal(QString text) {
    return [text = std::move(text)](int) { return text; };
}

TextSource PageNumber() {
    return [](int page) { return QString::number(page); };
}

QSizeF PageSizeUnits(QPageSize::PageSizeId paper) {
    const QSizeF inches = QPageSize(paper).size(QPageSize::Inch);
    return inches * kUnitsPerInch;
}

struct Report::PreparedControl {
    PreparedControl(const ReportControl& from, const QFont& shared)
        : control(from), font(&shared), metrics(shared) {
        if (!control.widthSample.isEmpty()) {
            sampleWidth = metrics.horizontalAdvance(control.widthSample);
        }
        lineHeight = LogicalToUnits(metrics.height());
    }

    // In logical pixels.
    double Width(const QString& text) const {
        if (const auto kept = widths.constFind(text); kept != widths.cend()) {
            return *kept;
        }
        const double width = metrics.horizontalAdvance(text);
        if (widths.size() < kKeptWidths) {
            widths.insert(text, width);
        }
        return width;
    }

    ReportControl control;
    const QFont* font; // the report's, shared by the controls of the same font
    QFontMetricsF metrics;
    double sampleWidth = 0; // logical pixels
    double lineHeight = 0;  // report units
    mutable QHash<QString, double> widths;
};

struct Report::PreparedBand {
    int number = 0;
    std::vector<PreparedControl> controls;
};

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {
    auto prepare = [this](const ReportBand& band) {
        auto prepared = std::make_unique<PreparedBand>();
        prepared->number = band.number;
        for (const ReportControl& control : band.controls) {
            prepared->controls.emplace_back(control, SharedFont(control.font));
        }
        return prepared;
    };
    bands_.push_back(prepare(layout_.header));
    for (const ReportBand& band : layout_.bands) {
        bands_.push_back(prepare(band));
    }
}

const QFont& Report::SharedFont(const ReportFont& wanted) {
    for (const auto& [font, made] : fonts_) {
        if (font.family == wanted.family && font.points == wanted.points && font.bold == wanted.bold) {
            return made;
        }
    }
    return fonts_.emplace_back(wanted, MakeFont(wanted)).second;
}

Report::~Report() {
    EndPainting();
}

QSizeF Report::PageSizeUnits() const {
    return kw::PageSizeUnits(layout_.paper);
}

void Report::EndPainting() {
    if (painter_.isActive()) {
        painter_.end();
    }
    device_ = nullptr;
    painterFont_ = nullptr;
}

void Report::Open() {
    EndPainting();
    pages_.clear();
    pageOpen_ = false;
    page_ = 0;
    y_ = layout_.body.top();
}

bool Report::OpenOnDevice(QPagedPaintDevice& device) {
    Open();
    PrepareDevice(device);
    if (!painter_.begin(&device)) {
        return false;
    }
    device_ = &device;
    deviceFailed_ = false;
    // Bands are placed in logical pixels; the device gets them at its own resolution, as a played page
    // image would.
    painter_.scale(device.logicalDpiX() / kLogicalDpi, device.logicalDpiY() / kLogicalDpi);
    return true;
}

bool Report::CloseDevice() {
    QPagedPaintDevice* device = device_;
    if (device == nullptr) {
        return false;
    }
    pageOpen_ = false;
    device_ = nullptr;
    painterFont_ = nullptr;
    const bool ended = painter_.end();
    auto* printer = dynamic_cast<QPrinter*>(device);
    return ended && !deviceFailed_ &&
           (printer == nullptr ||
            (printer->printerState() != QPrinter::Error && printer->printerState() != QPrinter::Aborted));
}

void Report::Close() {
    EndPainting();
    pageOpen_ = false;
    pages_.clear();
}

Report::PreparedBand* Report::FindBand(int number) {
    for (std::size_t i = 1; i < bands_.size(); ++i) {
        if (bands_[i]->number == number) {
            return bands_[i].get();
        }
    }
    return nullptr;
}

ReportControl* Report::FindControl(int number) {
    for (auto& band : bands_) {
        for (PreparedControl& item : band->controls) {
            if (item.control.number == number) {
                return &item.control;
            }
        }
    }
    return nullptr;
}

void Report::SetControlFill(int control, const QColor& fill) {
    if (ReportControl* found = FindControl(control)) {
        found->fill = fill;
    }
}

void Report::SetControlHeight(int control, double units) {
    if (ReportControl* found = FindControl(control)) {
        found->height = units;
    }
}

void Report::FillTexts(const PreparedBand& band, std::vector<QString>& texts) const {
    texts.resize(band.controls.size());
    for (std::size_t i = 0; i < band.controls.size(); ++i) {
        const ReportControl& control = band.controls[i].control;
        texts[i] =
            control.kind == ControlKind::Text && control.text ? control.text(std::max(page_, 1)) : QString();
    }
}

double Report::BandHeight(const PreparedBand& band, const std::vector<QString>& texts) const {
    double bottom = 0;
    for (std::size_t i = 0; i < band.controls.size(); ++i) {
        const PreparedControl& item = band.controls[i];
        const ReportControl& control = item.control;
        switch (control.kind) {
        case ControlKind::Text:
            if (!IsBlankText(texts[i])) {
                bottom =
                    std::max(bottom, control.y + (control.height > 0 ? control.height : item.lineHeight));
            }
            break;
        case ControlKind::Line:
            bottom = std::max(bottom, control.y);
            break;
        case ControlKind::Rectangle:
        case ControlKind::RoundedFrame:
        case ControlKind::FilledRectangle:
            bottom = std::max(bottom, control.y + control.height);
            break;
        }
    }
    return bottom;
}

void Report::StartPage() {
    ++page_;
    if (device_ != nullptr) {
        if (page_ > 1 && !device_->newPage()) {
            deviceFailed_ = true;
        }
    } else {
        current_ = QPicture();
        const QSizeF size = PageSizeUnits();
        current_.setBoundingRect(
            QRect(0, 0, qCeil(UnitsToLogical(size.width())), qCeil(UnitsToLogical(size.height()))));
        painter_.begin(&current_);
        painterFont_ = nullptr;
    }
    pageOpen_ = true;
    const PreparedBand& header = *bands_.front();
    std::vector<QString> texts;
    FillTexts(header, texts);
    Draw(header, texts, 0, 0);
    y_ = layout_.body.top();
}

void Report::FinishPage() {
    pageOpen_ = false;
    if (device_ != nullptr) {
        return; // the next page begins with newPage
    }
    painter_.end();
    pages_.push_back(current_);
    current_ = QPicture();
}

void Report::PrintBand(int number) {
    const PreparedBand* band = FindBand(number);
    if (band == nullptr) {
        return;
    }
    if (!pageOpen_) {
        StartPage();
    }
    FillTexts(*band, texts_);
    const double height = BandHeight(*band, texts_);
    // A band that is taller than the whole body goes onto a fresh page rather than starting page after page.
    const bool pageEmpty = y_ <= layout_.body.top();
    if (!pageEmpty && y_ + height > layout_.body.bottom()) {
        FinishPage();
        StartPage();
        FillTexts(*band, texts_);
    }
    Draw(*band, texts_, layout_.body.left(), y_);
    y_ += height;
}

void Report::EndPage() {
    if (!pageOpen_) {
        StartPage();
    }
    FinishPage();
}

void Report::Draw(const PreparedBand& band, const std::vector<QString>& texts, double left, double top) {
    QPainter& p = painter_;
    for (std::size_t i = 0; i < band.controls.size(); ++i) {
        const PreparedControl& item = band.controls[i];
        const ReportControl& control = item.control;
        const double x = UnitsToLogical(left + control.x);
        const double y = UnitsToLogical(top + control.y);
        const double width = UnitsToLogical(control.width);
        const double height = UnitsToLogical(control.height);
        switch (control.kind) {
        case ControlKind::Text:
            if (!IsBlankText(texts[i])) {
                DrawText(item, texts[i], x, y, width, height);
            }
            break;
        case ControlKind::Line:
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(x, y), QPointF(x + width, y));
            break;
        case ControlKind::Rectangle:
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(x, y, width, height));
            break;
        case ControlKind::RoundedFrame: {
            const double radius = UnitsToLogical(kCornerRadius);
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(x, y, width, height), radius, radius);
            break;
        }
        case ControlKind::FilledRectangle:
            p.fillRect(QRectF(x, y, width, height), control.fill);
            break;
        }
    }
}

void Report::DrawText(const PreparedControl& item, const QString& text, double x, double y, double width,
                      double height) {
    const ReportControl& control = item.control;
    double fieldWidth = width > 0 ? width : item.sampleWidth;
    QString shown = text;
    if (control.cutAtWidth && fieldWidth > 0 && item.Width(text) > fieldWidth) {
        shown = CutToWidth(text, item.metrics, fieldWidth);
    }
    if (fieldWidth <= 0) {
        fieldWidth = item.Width(shown);
    }
    const double fieldHeight = height > 0 ? height : item.metrics.height();
    // Each font set is recorded into a page image whole, so it is set only when it changes.
    if (painterFont_ != item.font) {
        painter_.setFont(*item.font);
        painterFont_ = item.font;
    }
    painter_.setPen(Qt::black);
    const auto flags = static_cast<int>(Qt::AlignTop | (control.alignRight ? Qt::AlignRight : Qt::AlignLeft) |
                                        Qt::TextSingleLine | Qt::TextDontClip);
    painter_.drawText(QRectF(x, y, fieldWidth, fieldHeight), flags, shown);
}

PrintResult Report::PrintAll() {
    if (printer_ == nullptr) {
        return PrintResult::Failed;
    }
    if (beforePrint_ && !beforePrint_(*printer_)) {
        return PrintResult::Cancelled;
    }
    return PrintAll(*printer_) ? PrintResult::Printed : PrintResult::Failed;
}

bool Report::PrintAll(QPagedPaintDevice& device) {
    auto* printer = dynamic_cast<QPrinter*>(&device);
    // Qt's own PDF output neither reports a full disk nor spares the old file: ours does both.
    if (printer != nullptr && printer->outputFormat() == QPrinter::PdfFormat &&
        !printer->outputFileName().isEmpty()) {
        return PrintAllToPdfFile(printer->outputFileName());
    }
    if (!PlayAll(device)) {
        return false;
    }
    pages_.clear();
    return true;
}

bool Report::PrintAllToPdfFile(const QString& path, const QString& creator) {
    if (!WritePdfFile(path, creator, [this](QPdfWriter& writer) { return PlayAll(writer); })) {
        return false;
    }
    pages_.clear();
    return true;
}

bool WritePdfFile(const QString& path, const QString& creator,
                  const std::function<bool(QPdfWriter&)>& paint) {
    // Written under a temporary name beside the target, which it replaces only once every write has
    // succeeded; an uncommitted QSaveFile takes its temporary file with it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(&file);
        if (!creator.isEmpty()) {
            writer.setCreator(creator);
        }
        painted = paint(writer);
    }
    // Qt 6.4's commit() forgets a write that fails in its own final flush: flush and ask first.
    return painted && file.flush() && file.error() == QFileDevice::NoError && file.commit();
}

void Report::PrepareDevice(QPagedPaintDevice& device) const {
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setDocName(layout_.jobName);
        // Positions are measured from the corner of the sheet, not from the printable area.
        printer->setFullPage(true);
    } else if (auto* writer = dynamic_cast<QPdfWriter*>(&device)) {
        writer->setTitle(layout_.jobName);
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    }
    device.setPageSize(QPageSize(layout_.paper));
    device.setPageOrientation(QPageLayout::Portrait);
}

bool Report::PlayAll(QPagedPaintDevice& device) {
    auto* printer = dynamic_cast<QPrinter*>(&device);
    PrepareDevice(device);

    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            ok = false;
            break;
        }
        PlayPageAtDeviceSize(painter, pages_[i]);
    }
    ok = painter.end() && ok;
    return ok && (printer == nullptr || (printer->printerState() != QPrinter::Error &&
                                         printer->printerState() != QPrinter::Aborted));
}

void PlayPage(QPainter& painter, const QPicture& page, QSizeF pageUnits, const QRectF& target) {
    const QPaintDevice* device = painter.device();
    // QPicture scales by the device's resolution over its own when it plays; undo that here.
    const double dpiX = page.logicalDpiX() / double(device->logicalDpiX());
    const double dpiY = page.logicalDpiY() / double(device->logicalDpiY());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / UnitsToLogical(pageUnits.width()) * dpiX,
                  target.height() / UnitsToLogical(pageUnits.height()) * dpiY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

void PlayPageAtDeviceSize(QPainter& painter, const QPicture& page) {
    painter.save();
    painter.scale(page.logicalDpiX() / kLogicalDpi, page.logicalDpiY() / kLogicalDpi);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

} // namespace kw

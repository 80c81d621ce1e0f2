#pragma once

#include "runtime/report/ReportLayout.h"

#include <QFont>
#include <QPainter>
#include <QPicture>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace kw {

enum class PrintResult { Printed, Cancelled, Failed };

// A band report: prints bands one below the other into the page body, starts a new page with the page
// header when a band no longer fits, and keeps every finished page as a page image in its page list (or
// draws it straight onto a device, see OpenOnDevice).
class Report {
public:
    explicit Report(ReportLayout layout);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Empties the page list and starts the production of new pages.
    void Open();
    // Starts the production straight onto the pages of `device` instead of into the page list, for
    // output that needs no preview: each page is then drawn once rather than recorded and played.
    // False when the device cannot be painted on.
    bool OpenOnDevice(QPagedPaintDevice& device);
    // Ends the production onto the device: false when any of its pages failed.
    bool CloseDevice();
    // Prints the band of that number below the previous one. A band's height is the lowest bottom
    // edge among its controls that print something; a blank text prints nothing.
    void PrintBand(int number);
    // Completes the last page; a report without any band still gets one page with its header.
    void EndPage();
    // Drops the pages that were not printed.
    void Close();

    void SetControlFill(int control, const QColor& fill);
    void SetControlHeight(int control, double units);

    std::deque<QPicture>& Pages() { return pages_; }
    const std::deque<QPicture>& Pages() const { return pages_; }
    const ReportLayout& Layout() const { return layout_; }
    QSizeF PageSizeUnits() const;

    // The printer chosen for the report, owned by the caller.
    void SetPrinter(QPrinter* printer) { printer_ = printer; }
    QPrinter* Printer() const { return printer_; }
    // Asked right before a job starts; false cancels the job, e.g. when no output file was chosen.
    void SetBeforePrint(std::function<bool(QPrinter&)> beforePrint) { beforePrint_ = std::move(beforePrint); }

    // One job on the report's printer with the report's job name; see PrintAll(QPagedPaintDevice&).
    PrintResult PrintAll();
    // One job named after the report: every page image played onto one page, in page order. Each
    // page leaves the list once printed; a job that fails leaves the list whole, so nothing is lost.
    // A printer that prints into a PDF file writes it as PrintAllToPdfFile does.
    bool PrintAll(QPagedPaintDevice& device);
    // The job as a PDF file: the file appears complete under its name, or an existing file of that name
    // stays as it was (a full disk, a folder that may not be written). False then.
    bool PrintAllToPdfFile(const QString& path, const QString& creator = QString());

private:
    struct PreparedControl;
    struct PreparedBand;

    PreparedBand* FindBand(int number);
    ReportControl* FindControl(int number);
    void PrepareDevice(QPagedPaintDevice& device) const;
    bool PlayAll(QPagedPaintDevice& device);
    void EndPainting();
    void StartPage();
    void FinishPage();
    double BandHeight(const PreparedBand& band, const std::vector<QString>& texts) const;
    void FillTexts(const PreparedBand& band, std::vector<QString>& texts) const;
    void Draw(const PreparedBand& band, const std::vector<QString>& texts, double left, double top);
    void DrawText(const PreparedControl& item, const QString& text, double x, double y, double width,
                  double height);

    const QFont& SharedFont(const ReportFont& wanted);

    ReportLayout layout_;
    // One font object per distinct font of the layout, so that a font is set on the painter only when
    // the next text really has another one.
    std::deque<std::pair<ReportFont, QFont>> fonts_;
    std::vector<std::unique_ptr<PreparedBand>> bands_; // [0] is the page header
    std::deque<QPicture> pages_;
    QPicture current_;
    QPainter painter_;
    QPagedPaintDevice* device_ = nullptr; // while producing onto a device instead of the page list
    bool deviceFailed_ = false;
    const QFont* painterFont_ = nullptr; // the font last set on the painter
    std::vector<QString> texts_;         // of the band being printed
    bool pageOpen_ = false;
    int page_ = 0;
    double y_ = 0;
    QPrinter* printer_ = nullptr;
    std::function<bool(QPrinter&)> beforePrint_;
};

// Writes a PDF file through `paint`: the file appears complete under its name, or an existing file of
// that name stays as it was (a full disk, a folder that may not be written). False then.
bool WritePdfFile(const QString& path, const QString& creator, const std::function<bool(QPdfWriter&)>& paint);

// Plays a page image so that the page fills `target`, given in the painter's coordinates.
void PlayPage(QPainter& painter, const QPicture& page, QSizeF pageUnits, const QRectF& target);
// Plays a page image at its real size on the painter's device, the page's corner at the origin.
void PlayPageAtDeviceSize(QPainter& painter, const QPicture& page);

} // namespace kw

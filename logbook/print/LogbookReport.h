#pragma once

#include "logbook/core/TripList.h"
#include "logbook/journal/JournalProtocol.h"
#include "runtime/report/Report.h"

#include <QDateTime>
#include <QString>
#include <string_view>

namespace kw {

inline constexpr int kTripBand = -1;
inline constexpr int kTotalsBand = -2;
inline constexpr int kProtocolBand = -3;
inline constexpr int kRowBackground = 6;
inline const QColor kShadedRow(224, 224, 224);
inline const QColor kPlainRow(255, 255, 255);

// "Fahrtenbuch 2014 für Firmenwagen": the year and the vehicle's 15-character name (Windows-1252,
// blank-padded); trailing blanks do not show, so a vehicle without a name gives "... für".
QString LogbookTitle(int year, std::string_view vehicleName15);

// The texts the trip band prints for one row of the list.
struct RowTexts {
    QString date; // blank for a gap row
    QString startKm;
    QString endKm;
    QString text1;
    QString kmPrivate;
    QString kmBusiness;
    QString text2;
};
RowTexts LogbookRowTexts(const TripListRow& row);

// "Prüfwert XXXX-XXXX-XXXX-XXXX · Stand dd.mm.yyyy hh:mm", printed below the body of every page, or
// the warning that the check failed and the printout is covered by no check value.
QString JournalFooter(const JournalPrint& journal, const QDateTime& printedAt);

// The texts of one row of the "Änderungsprotokoll" pages.
struct ProtocolTexts {
    QString time;
    QString kind;
    QString before; // "vorher: ..." or blank
    QString after;  // "nachher: ..." or blank
};
ProtocolTexts LogbookProtocolTexts(const ProtocolRow& row);

// The report layout P18$REP, bound to the variables of this object. Producing the pages needs no window,
// so the same pages serve the preview, the printer and a PDF file.
class LogbookReport {
public:
    LogbookReport();

    // Every page of the year's logbook into the page list, which is emptied first. With the journal,
    // every page carries its check value below the body, and the changes of the year follow on pages
    // of their own.
    void Produce(const TripList& list, int year, std::string_view vehicleName15,
                 const JournalPrint* journal = nullptr,
                 const QDateTime& printedAt = QDateTime::currentDateTime());

    // The same pages straight onto the device instead of into the page list, for output without a
    // preview (a PDF file). False when the device failed.
    bool ProduceOnto(QPagedPaintDevice& device, const TripList& list, int year,
                     std::string_view vehicleName15, const JournalPrint* journal = nullptr,
                     const QDateTime& printedAt = QDateTime::currentDateTime());

    Report& report() { return report_; }
    const QString& ReportTitle() const { return reportTitle_; }

private:
    void PrintBands(const TripList& list, int year, std::string_view vehicleName15,
                    const JournalPrint* journal, const QDateTime& printedAt);

    QString reportTitle_;
    bool shadeNextRow_ = false;
    RowTexts row_;
    QString sumPrivate_;
    QString sumBusiness_;
    QString percentPrivate_;
    QString percentBusiness_;
    QString footer_;
    bool protocolPages_ = false;
    ProtocolTexts protocolRow_;
    Report report_; // last: its controls read the members above
};

} // namespace kw

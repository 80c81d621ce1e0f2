// The printed logbook of a busy year: producing its pages and printing them into a PDF, beside the floor
// of drawing the same texts straight onto a QPdfWriter; and what the check of the change journal that
// comes before a printed check value adds to it, for a file that holds the year's 5,000 trips.

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/journal/JournalProtocol.h"
#include "logbook/journal/TripFile.h"
#include "logbook/print/LogbookReport.h"
#include "logbook/print/PrintLogbook.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

using namespace kw;

// Builds one fixed year of 5,000 trips once and times turning it into report pages, writing it as
// a PDF with and without the journal check, and the check alone, beside a plain Qt floor that
// draws the same texts. Year() feeds every benchmark, and YearFile() stores its dated trips into a
// trip file whose journal the check reads. Every PDF goes to one temporary path, so PdfPages()
// counts the pages of whatever was written last, and the PDF benchmarks read it right after their
// own loop. AddRatio pairs each PDF benchmark with the floor of matching content.
constexpr int kRows = 5000;

const TripList& Year() {
    // The lambda runs only on the first call; later calls return the same list.
    static const TripList list = [] {
        TripList year;
        std::int32_t km = 10000;
        for (int i = 0; i < kRows; ++i) {
            TripListRow row{};
            // Every fourth row (i = 3, 7, 11, …) is a private trip with date 0, so 1,250 rows are
            // undated private trips and 3,750 are business trips.
            const bool gap = i % 4 == 3;
            // The day cycles 1 to 28 and the month rises through the year: row 4999 gives 4999 *
            // 12 / 5000 = 11, so month 12.
            row.DATUM = gap ? 0 : PackDate(1 + i % 28, 1 + i * 12 / kRows, 2014);
            row.STARTKM = km;
            // Each trip is 17 to 316 km long and starts where the one before ended, so the km
            // readings rise without gaps.
            row.ENDKM = km + 17 + i % 300;
            SetFixed(row.TEXT1,
                     gap ? "- privat -" : "Kundenbesuch Stadtwerke, Angebot Wartungsvertrag Heizung");
            // Only even rows get a second text, and gap rows are odd, so private rows never have
            // one; the floor draws rows with a second text 6 units high instead of 3.
            SetFixed(row.TEXT2, i % 2 == 0 ? "R\xfc"
                                             "ckfahrt \xfc"
                                             "ber Autobahn, Stau bei der Ausfahrt"
                                           : "");
            (gap ? row.KMPRIVAT : row.KMGESCHAEFT) = row.ENDKM - row.STARTKM;
            (gap ? year.SumPrivate : year.SumBusiness) += row.ENDKM - row.STARTKM;
            km = row.ENDKM;
            year.rows.push_back(row);
        }
        // The total is never zero, because every trip adds at least 17 km.
        const double total = year.SumPrivate + year.SumBusiness;
        year.PercentPrivate = year.SumPrivate * 100 / total;
        year.PercentBusiness = year.SumBusiness * 100 / total;
        return year;
    }();
    return list;
}

QString PdfPath() {
    // The static directory lives until the program ends, so every benchmark overwrites the same
    // file.
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Fahrtenbuch.pdf"));
}

// The pages of the PDF written last, to see that ours and the floor's have as many.
double PdfPages() {
    QFile file(PdfPath());
    // A file that cannot be opened counts as 0 pages.
    const QByteArray pdf = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    int count = 0;
    // The key also matches "/Type /Pages" of the page tree; the byte after the 11-byte key rules
    // that out, so only page objects are counted.
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        if (pdf.mid(at + 11, 1) != "s") {
            ++count;
        }
    }
    return count;
}

void BM_ProducePages(benchmark::State& state) {
    LogbookReport logbook;
    for (auto _ : state) {
        // Produce runs again on the same report in each iteration, and its page count is read once
        // more after the loop for the counter.
        logbook.Produce(Year(), 2014, "Firmenwagen    ");
        benchmark::DoNotOptimize(logbook.report().Pages().size());
    }
    state.counters["pages"] = double(logbook.report().Pages().size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ProducePages)->Unit(benchmark::kMillisecond);

void BM_LogbookPdf(benchmark::State& state) {
    for (auto _ : state) {
        // An empty result means the PDF was written; any returned text stops the benchmark.
        if (!WriteLogbookPdf(PdfPath(), Year(), 2014, "Firmenwagen    ").empty()) {
            state.SkipWithError("PDF not written");
            break;
        }
    }
    // Counted after the loop, from the PDF of the last iteration.
    state.counters["pages"] = PdfPages();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LogbookPdf)->Unit(benchmark::kMillisecond);

// A trip file with the year's trips, each stored through the journal as the program stores it.
TripFile& YearFile() {
    static bench::TempFolder folder("kw-print-bench");
    static TripFile file;
    // The file is built only on the first call; later calls, from every benchmark, reuse the open
    // file.
    if (!file.IsOpen()) {
        const std::string path = folder.File("Kilometerwart.dat");
        if (TripFile::Create(path) != 0 || file.Open(path) != 0 || file.BeginBatch() != 0) {
            bench::Fail("trip file not made");
        }
        for (const TripListRow& row : Year().rows) {
            // Undated private rows are left out, so the file holds the 3,750 business trips.
            if (row.DATUM == 0) {
                continue;
            }
            TripRecord trip{};
            ClearRecord(trip);
            trip.AUTONR = 1;
            trip.DATUM = row.DATUM;
            trip.STARTKM = row.STARTKM;
            trip.ENDKM = row.ENDKM;
            std::memcpy(trip.TEXT1, row.TEXT1, sizeof trip.TEXT1);
            std::memcpy(trip.TEXT2, row.TEXT2, sizeof trip.TEXT2);
            // All adds fall inside the batch opened above and committed after the loop; any
            // failure is reported through bench::Fail.
            if (file.Add(trip) != 0) {
                bench::Fail("trip not stored");
            }
        }
        if (file.CommitBatch() != 0) {
            bench::Fail("trips not committed");
        }
    }
    return file;
}

// The check before a printed check value, with the protocol pages' data collected in the same read.
void BM_PrintJournalCheck(benchmark::State& state) {
    JournalPrint journal;
    for (auto _ : state) {
        // Each iteration repeats the check for vehicle 1 and 2014 into the same JournalPrint; an
        // error or a journal that is not covered stops the run.
        if (ReadJournalPrint(YearFile().Journal(), 1, 2014, journal) != 0 || !journal.covered) {
            state.SkipWithError("journal not covered");
            break;
        }
    }
    // Items count all 5,000 rows, though the file holds 3,750, so the per-item rates compare with
    // the PDF benchmarks.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PrintJournalCheck)->Unit(benchmark::kMillisecond);

// What "Als PDF speichern" and `kilometerwart-cli pdf` do: the check, then the PDF.
void BM_LogbookPdfWithCheck(benchmark::State& state) {
    JournalPrint journal;
    for (auto _ : state) {
        // The PDF is written only if the check succeeds, and it receives the check's result.
        if (ReadJournalPrint(YearFile().Journal(), 1, 2014, journal) != 0 ||
            !WriteLogbookPdf(PdfPath(), Year(), 2014, "Firmenwagen    ", &journal).empty()) {
            state.SkipWithError("PDF not written");
            break;
        }
    }
    state.counters["pages"] = PdfPages();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LogbookPdfWithCheck)->Unit(benchmark::kMillisecond);

// The floor: the same texts in the same fonts, fills, lines and frames in the same places on the same
// number of pages, drawn straight onto the PDF with plain Qt. Fonts as the report makes them: sized in
// pixels of 1200 dpi, the PDF writer's resolution, without hinting. Each row's texts are made from the
// row as the report makes them, with plain Qt. With `footer` every page carries the check value below
// the body, as a printout after the chain check does.
void PlainQtPdf(benchmark::State& state, bool footer) {
    // Sizes are pixels at 1200 dpi: 167 px is about 10 pt (167 / 1200 * 72) and 133 px about 8 pt.
    auto font = [](int pixels, bool bold) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(pixels);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    };
    const QFont title = font(167, true), normal10 = font(167, false), caption = font(133, true),
                row = font(133, false);
    // One layout unit is 48 pixels, so the body runs 166 units from x = 25 to 191.
    constexpr double u = 1200 / 25.0; // pixels per unit
    // The digit strings give the widths of the right-aligned boxes, e.g. six digits for each km
    // column.
    const double pageNumberWidth = QFontMetricsF(normal10).horizontalAdvance(QStringLiteral("00000000")) / u;
    const double numberWidth = QFontMetricsF(row).horizontalAdvance(QStringLiteral("000000")) / u;
    const double sumWidth = QFontMetricsF(caption).horizontalAdvance(QStringLiteral("000000")) / u;
    const double percentWidth = QFontMetricsF(caption).horizontalAdvance(QStringLiteral("000,00%")) / u;
    // Made once, before the measuring, as the chain check of the printout hands it over.
    static const QString checkValue = [] {
        JournalPrint journal;
        ReadJournalPrint(YearFile().Journal(), 1, 2014, journal);
        return QString::fromStdString(journal.checkValue);
    }();
    const TripList& year = Year();
    const QString percentPrivate = QString::fromStdString(PercentPrivatePrinted(year));
    const QString percentBusiness = QString::fromStdString(PercentBusinessPrinted(year));
    auto fieldText = [](const char* field, std::size_t size) {
        // Trailing blanks and NULs of the fixed-width field are cut, so an all-blank field gives
        // an empty string, which marks a one-line row.
        while (size > 0 && (field[size - 1] == ' ' || field[size - 1] == '\0')) {
            --size;
        }
        // Latin-1 turns bytes such as \xfc in the second text into the matching characters.
        return QString::fromLatin1(field, static_cast<qsizetype>(size));
    };
    auto dateText = [](std::uint32_t date) {
        return date == 0 ? QString()
                         : QString::asprintf("%02u.%02u.%04u", date & 0xFF, (date >> 8) & 0xFF, date >> 16);
    };
    constexpr int kLeft =
        static_cast<int>(Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip);
    constexpr int kRight =
        static_cast<int>(Qt::AlignTop | Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip);
    for (auto _ : state) {
        const QString footerText =
            footer ? QStringLiteral("Prüfwert ") + checkValue + QStringLiteral(" · Stand ") +
                         QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                   : QString();
        QPdfWriter writer(PdfPath());
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        auto left = [&](double x, double y, double w, const QString& s) {
            p.drawText(QRectF(x * u, y * u, w * u, 3 * u), kLeft, s);
        };
        auto right = [&](double x, double y, double w, const QString& s) {
            p.drawText(QRectF(x * u, y * u, w * u, 3 * u), kRight, s);
        };
        int page = 0;
        // The value matters only after the first row, since page == 0 forces the header before it.
        double y = 257;
        // Starts a new page after the first, draws title, page number, frame, captions and, if
        // asked, the footer, then sets y to 25, the top of the body.
        auto header = [&] {
            if (page > 0) {
                writer.newPage();
            }
            ++page;
            p.setPen(Qt::black);
            p.setFont(title);
            left(75, 9, 100, QStringLiteral("Fahrtenbuch 2014 für Firmenwagen"));
            p.setFont(normal10);
            left(173, 9, 10, QStringLiteral("Seite"));
            right(171, 9, pageNumberWidth, QString::number(page));
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(25 * u, 8 * u, 166 * u, 6 * u), u, u);
            p.setPen(Qt::black);
            p.setFont(caption);
            left(45, 20, 10, QStringLiteral("Startkm"));
            left(57, 20, 10, QStringLiteral("Endkm"));
            left(169, 20, 10, QStringLiteral("km priv."));
            left(182, 20, 10, QStringLiteral("Gesch."));
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(25 * u, 23 * u), QPointF(191 * u, 23 * u));
            p.setPen(Qt::black);
            if (footer) {
                p.setFont(row);
                left(25, 262, 166, footerText);
            }
            y = 25;
        };
        bool shade = true;
        for (const TripListRow& r : year.rows) {
            const QString text2 = fieldText(r.TEXT2, sizeof r.TEXT2);
            // One-line rows are 3 units high, rows with a second text 6.
            const double h = text2.isEmpty() ? 3 : 6;
            // A row that would pass 257 starts a new page.
            if (page == 0 || y + h > 257) {
                header();
            }
            // Shading alternates over the whole year, starting grey, so a page may begin with
            // either colour.
            p.fillRect(QRectF(25 * u, y * u, 166 * u, h * u), shade ? QColor(224, 224, 224) : Qt::white);
            shade = !shade;
            p.setFont(row);
            const QString date = dateText(r.DATUM);
            if (!date.isEmpty()) {
                left(26, y, 17, date);
            }
            right(44, y, numberWidth, QString::number(r.STARTKM));
            right(55, y, numberWidth, QString::number(r.ENDKM));
            left(68, y, 99, fieldText(r.TEXT1, sizeof r.TEXT1));
            right(168, y, numberWidth, QString::number(r.KMPRIVAT));
            right(179, y, numberWidth, QString::number(r.KMGESCHAEFT));
            if (!text2.isEmpty()) {
                left(68, y + 3, 99, text2);
            }
            y += h;
        }
        // The sums need 8 units (a line at y + 1 and the percentages in 3-unit boxes from y + 5);
        // if they don't fit, they go on a fresh page.
        if (y + 8 > 257) {
            header();
        }
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(QPointF(25 * u, (y + 1) * u), QPointF(191 * u, (y + 1) * u));
        p.setPen(Qt::black);
        p.setFont(caption);
        right(168, y + 1, sumWidth, QString::number(year.SumPrivate));
        right(179, y + 1, sumWidth, QString::number(year.SumBusiness));
        right(167, y + 5, percentWidth, percentPrivate);
        right(178, y + 5, percentWidth, percentBusiness);
        // end() finishes the PDF, so PdfPages reads a complete file.
        p.end();
        benchmark::DoNotOptimize(page);
    }
    state.counters["pages"] = PdfPages();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainQtPdfFloor(benchmark::State& state) {
    PlainQtPdf(state, true);
}
BENCHMARK(BM_PlainQtPdfFloor)->Unit(benchmark::kMillisecond);

void BM_PlainQtPdfFloor_WithoutCheckValue(benchmark::State& state) {
    PlainQtPdf(state, false);
}
BENCHMARK(BM_PlainQtPdfFloor_WithoutCheckValue)->Unit(benchmark::kMillisecond);

// Each PDF benchmark is paired with the floor of the same content, with or without the printed
// check value, using the factor 1.3.
const bool kPdfWithCheck = bench::AddRatio("BM_LogbookPdfWithCheck", "BM_PlainQtPdfFloor", 1.3);
const bool kPdf = bench::AddRatio("BM_LogbookPdf", "BM_PlainQtPdfFloor_WithoutCheckValue", 1.3);

} // namespace

int main(int argc, char** argv) {
    // Without a set platform Qt runs offscreen, so no display is needed; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application object must exist before fonts, font metrics and QPdfWriter are used.
    QGuiApplication app(argc, argv);
    return kw::bench::RunBenchmarks(argc, argv);
}

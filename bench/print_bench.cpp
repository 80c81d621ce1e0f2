// The printed logbook of a busy year: producing its pages and printing them into a PDF, beside the floor
// of drawing the same texts straight onto a QPdfWriter; and what the check of the change journal that
// comes before a printed check value adds to it, for a file that holds the year's 5,000 trips.

#include "BenchSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/journal/JournalProtocol.h"
#include "logbook/journal/TripFile.h"
#include "logbook/print/LogbookReport.h"
#include "logbook/print/PrintLogbook.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

using namespace kw;

constexpr int kRows = 5000;

const TripList& Year() {
    static const TripList list = [] {
        TripList year;
        std::int32_t km = 10000;
        for (int i = 0; i < kRows; ++i) {
            TripListRow row{};
            const bool gap = i % 4 == 3;
            row.DATUM = gap ? 0 : PackDate(1 + i % 28, 1 + i * 12 / kRows, 2014);
            row.STARTKM = km;
            row.ENDKM = km + 17 + i % 300;
            SetFixed(row.TEXT1,
                     gap ? "- privat -" : "Kundenbesuch Stadtwerke, Angebot Wartungsvertrag Heizung");
            SetFixed(row.TEXT2, i % 2 == 0 ? "R\xfc"
                                             "ckfahrt \xfc"
                                             "ber Autobahn, Stau bei der Ausfahrt"
                                           : "");
            (gap ? row.KMPRIVAT : row.KMGESCHAEFT) = row.ENDKM - row.STARTKM;
            (gap ? year.SumPrivate : year.SumBusiness) += row.ENDKM - row.STARTKM;
            km = row.ENDKM;
            year.rows.push_back(row);
        }
        const double total = year.SumPrivate + year.SumBusiness;
        year.PercentPrivate = year.SumPrivate * 100 / total;
        year.PercentBusiness = year.SumBusiness * 100 / total;
        return year;
    }();
    return list;
}

QString PdfPath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("Fahrtenbuch.pdf"));
}

void BM_ProducePages(benchmark::State& state) {
    LogbookReport logbook;
    for (auto _ : state) {
        logbook.Produce(Year(), 2014, "Firmenwagen    ");
        benchmark::DoNotOptimize(logbook.report().Pages().size());
    }
    state.counters["pages"] = double(logbook.report().Pages().size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ProducePages)->Unit(benchmark::kMillisecond);

void BM_LogbookPdf(benchmark::State& state) {
    for (auto _ : state) {
        if (!WriteLogbookPdf(PdfPath(), Year(), 2014, "Firmenwagen    ").empty()) {
            state.SkipWithError("PDF not written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LogbookPdf)->Unit(benchmark::kMillisecond);

// A trip file with the year's trips, each stored through the journal as the program stores it.
TripFile& YearFile() {
    static bench::TempFolder folder("kw-print-bench");
    static TripFile file;
    if (!file.IsOpen()) {
        const std::string path = folder.File("Kilometerwart.dat");
        if (TripFile::Create(path) != 0 || file.Open(path) != 0 || file.BeginBatch() != 0) {
            bench::Fail("trip file not made");
        }
        for (const TripListRow& row : Year().rows) {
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
        if (ReadJournalPrint(YearFile().Journal(), 1, 2014, journal) != 0 || !journal.covered) {
            state.SkipWithError("journal not covered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PrintJournalCheck)->Unit(benchmark::kMillisecond);

// What "Als PDF speichern" and `kilometerwart-cli pdf` do: the check, then the PDF.
void BM_LogbookPdfWithCheck(benchmark::State& state) {
    JournalPrint journal;
    for (auto _ : state) {
        if (ReadJournalPrint(YearFile().Journal(), 1, 2014, journal) != 0 ||
            !WriteLogbookPdf(PdfPath(), Year(), 2014, "Firmenwagen    ", &journal).empty()) {
            state.SkipWithError("PDF not written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LogbookPdfWithCheck)->Unit(benchmark::kMillisecond);

// The floor: the same texts, fills and lines in the same places, drawn straight onto the PDF.
void BM_PlainQtPdfFloor(benchmark::State& state) {
    auto font = [](double points, bool bold) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const QFont title = font(10, true), normal10 = font(10, false), caption = font(8, true),
                row = font(8, false);
    for (auto _ : state) {
        QPdfWriter writer(PdfPath());
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        const double u = writer.resolution() / 25.0;
        auto text = [&](double x, double y, double w, const QString& s, bool right) {
            p.drawText(QRectF(x * u, y * u, w * u, 3 * u),
                       static_cast<int>(Qt::AlignTop | (right ? Qt::AlignRight : Qt::AlignLeft)), s);
        };
        int page = 0;
        double y = 257;
        auto header = [&] {
            if (page > 0) {
                writer.newPage();
            }
            ++page;
            p.setFont(title);
            text(75, 9, 100, QStringLiteral("Fahrtenbuch 2014 für Firmenwagen"), false);
            p.setFont(normal10);
            text(173, 9, 10, QStringLiteral("Seite"), false);
            text(171, 9, 15, QString::number(page), true);
            p.drawRoundedRect(QRectF(25 * u, 8 * u, 166 * u, 6 * u), u, u);
            p.setFont(caption);
            text(45, 20, 10, QStringLiteral("Startkm"), false);
            text(57, 20, 10, QStringLiteral("Endkm"), false);
            text(169, 20, 10, QStringLiteral("km priv."), false);
            text(182, 20, 10, QStringLiteral("Gesch."), false);
            p.drawLine(QPointF(25 * u, 23 * u), QPointF(191 * u, 23 * u));
            y = 25;
        };
        bool shade = true;
        for (const TripListRow& r : Year().rows) {
            const QString text2 = QString::fromStdString(Cp1252ToUtf8(TrimmedFixed(r.TEXT2)));
            const double h = text2.isEmpty() ? 3 : 6;
            if (page == 0 || y + h > 257) {
                header();
            }
            p.fillRect(QRectF(25 * u, y * u, 166 * u, h * u), shade ? QColor(224, 224, 224) : Qt::white);
            shade = !shade;
            p.setFont(row);
            text(26, y, 17, QString::fromStdString(FormatDate(r.DATUM)), false);
            text(44, y, 9.3, QString::number(r.STARTKM), true);
            text(55, y, 9.3, QString::number(r.ENDKM), true);
            text(68, y, 99, QString::fromStdString(Cp1252ToUtf8(TrimmedFixed(r.TEXT1))), false);
            text(168, y, 9.3, QString::number(r.KMPRIVAT), true);
            text(179, y, 9.3, QString::number(r.KMGESCHAEFT), true);
            if (!text2.isEmpty()) {
                text(68, y + 3, 99, text2, false);
            }
            y += h;
        }
        if (y + 8 > 257) {
            header();
        }
        p.setFont(caption);
        p.drawLine(QPointF(25 * u, (y + 1) * u), QPointF(191 * u, (y + 1) * u));
        text(168, y + 1, 9.3, QString::number(Year().SumPrivate), true);
        text(179, y + 1, 9.3, QString::number(Year().SumBusiness), true);
        text(167, y + 5, 11,
             QString::fromStdString(
                 FormatPercentPrinted(Year().SumPrivate, Year().SumPrivate + Year().SumBusiness)),
             true);
        text(178, y + 5, 11,
             QString::fromStdString(
                 FormatPercentPrinted(Year().SumBusiness, Year().SumPrivate + Year().SumBusiness)),
             true);
        p.end();
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainQtPdfFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    return kw::bench::RunBenchmarks(argc, argv);
}

#include "logbook/print/LogbookReport.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"

#include <utility>

namespace kw {

namespace {

constexpr std::size_t kVehicleNameLength = 15;

// A fixed text field as printed: up to a stray NUL, without trailing blanks, in UTF-8.
QString FieldText(std::string_view field) {
    field = field.substr(0, field.find('\0'));
    return QString::fromStdString(Cp1252ToUtf8(TrimTrailingBlanks(field)));
}

QString Whole(std::int64_t value) {
    return QString::fromStdString(FormatWhole(value));
}

ReportFont Arial(double points, bool bold = false) {
    return ReportFont{QStringLiteral("Arial"), points, bold};
}

ReportControl TextControl(int number, double x, double y, ReportFont font, TextSource text) {
    ReportControl control;
    control.number = number;
    control.kind = ControlKind::Text;
    control.x = x;
    control.y = y;
    control.font = std::move(font);
    control.text = std::move(text);
    return control;
}

// A number field as wide as its format needs, the number right-aligned in it.
ReportControl NumberControl(int number, double x, double y, ReportFont font, QString sample,
                            TextSource text) {
    ReportControl control = TextControl(number, x, y, std::move(font), std::move(text));
    control.height = 3;
    control.widthSample = std::move(sample);
    control.alignRight = true;
    return control;
}

ReportControl Shape(int number, ControlKind kind, double x, double y, double width, double height) {
    ReportControl control;
    control.number = number;
    control.kind = kind;
    control.x = x;
    control.y = y;
    control.width = width;
    control.height = height;
    return control;
}

template <typename F> TextSource Bound(F read) {
    return [read](int) { return read(); };
}

const QString kSixDigits = QStringLiteral("000000");
const QString kPercentPositions = QStringLiteral("000,00%");

} // namespace

QString LogbookTitle(int year, std::string_view vehicleName15) {
    QString title = QStringLiteral("Fahrtenbuch ") + QString::number(year) + QStringLiteral(" für ") +
                    FieldText(vehicleName15.substr(0, kVehicleNameLength));
    while (title.endsWith(QLatin1Char(' '))) {
        title.chop(1);
    }
    return title;
}

RowTexts LogbookRowTexts(const TripListRow& row) {
    return RowTexts{
        QString::fromStdString(FormatDate(row.DATUM)), Whole(row.STARTKM),  Whole(row.ENDKM),
        FieldText({row.TEXT1, sizeof row.TEXT1}),      Whole(row.KMPRIVAT), Whole(row.KMGESCHAEFT),
        FieldText({row.TEXT2, sizeof row.TEXT2})};
}

namespace {

// The column captions of the trips; the protocol pages have their own heading in their place.
TextSource Caption(const bool* protocol, QString caption, QString protocolCaption = {}) {
    return [protocol, caption = std::move(caption), protocolCaption = std::move(protocolCaption)](int) {
        return *protocol ? protocolCaption : caption;
    };
}

QString TripText(const JournalTrip& trip) {
    QString text = QString::fromStdString(FormatDate(static_cast<std::uint32_t>(trip.date))) +
                   QStringLiteral(", ") + Whole(trip.startKm) + QStringLiteral(" - ") + Whole(trip.endKm) +
                   QStringLiteral(" km, ") + QString::fromStdString(trip.text1);
    if (!trip.text2.empty()) {
        text += QStringLiteral(" / ") + QString::fromStdString(trip.text2);
    }
    return text;
}

ReportBand ProtocolBand(const ProtocolTexts* row) {
    const auto text = [](int number, double x, double y, double width, TextSource source) {
        ReportControl control = TextControl(number, x, y, Arial(8), std::move(source));
        control.width = width;
        control.height = 3;
        control.cutAtWidth = true;
        return control;
    };
    return {kProtocolBand,
            {text(0, 1, 0, 22, Bound([row] { return row->time; })),
             text(0, 24, 0, 25, Bound([row] { return row->kind; })),
             text(0, 50, 0, 116, Bound([row] { return row->before; })),
             text(0, 50, 3, 116, Bound([row] { return row->after; }))}};
}

ReportLayout LogbookLayout(const QString* title, const RowTexts* row, const QString* sumPrivate,
                           const QString* sumBusiness, const QString* percentPrivate,
                           const QString* percentBusiness, const QString* footer, const bool* protocol,
                           const ProtocolTexts* protocolRow) {
    ReportLayout layout;
    layout.paper = QPageSize::A4;
    layout.body = QRectF(25, 25, 170, 232);
    layout.jobName = QStringLiteral("Mein Kilometer-Wart");

    ReportControl reportTitle = TextControl(2, 75, 9, Arial(10, true), Bound([title] { return *title; }));
    reportTitle.height = 3;
    ReportControl pageNumber = TextControl(4, 171, 9, Arial(10), PageNumber());
    pageNumber.widthSample = QStringLiteral("00000000");
    pageNumber.alignRight = true;
    layout.header.controls = {
        reportTitle,
        TextControl(3, 173, 9, Arial(10), Literal(QStringLiteral("Seite"))),
        pageNumber,
        Shape(0, ControlKind::RoundedFrame, 25, 8, 166, 6),
        TextControl(0, 26, 20, Arial(8, true), Caption(protocol, {}, QStringLiteral("Änderungsprotokoll"))),
        TextControl(0, 45, 20, Arial(8, true), Caption(protocol, QStringLiteral("Startkm"))),
        TextControl(0, 57, 20, Arial(8, true), Caption(protocol, QStringLiteral("Endkm"))),
        TextControl(0, 169, 20, Arial(8, true), Caption(protocol, QStringLiteral("km priv."))),
        TextControl(0, 182, 20, Arial(8, true), Caption(protocol, QStringLiteral("Gesch."))),
        Shape(5, ControlKind::Line, 25, 23, 166, 0),
        // Below the body, so that the bands above keep their places.
        TextControl(0, 25, 262, Arial(8), Bound([footer] { return *footer; })),
    };

    ReportControl background = Shape(kRowBackground, ControlKind::FilledRectangle, 0, 0, 166, 3);
    background.fill = kShadedRow;
    ReportControl date = TextControl(7, 1, 0, Arial(8), Bound([row] { return row->date; }));
    date.height = 3;
    ReportControl text1 = TextControl(10, 43, 0, Arial(8), Bound([row] { return row->text1; }));
    text1.width = 99;
    text1.height = 3;
    text1.cutAtWidth = true;
    ReportControl text2 = text1;
    text2.number = 13;
    text2.y = 3;
    text2.text = Bound([row] { return row->text2; });
    layout.bands.push_back(
        {kTripBand,
         {background, date,
          NumberControl(8, 19, 0, Arial(8), kSixDigits, Bound([row] { return row->startKm; })),
          NumberControl(9, 30, 0, Arial(8), kSixDigits, Bound([row] { return row->endKm; })), text1,
          NumberControl(11, 143, 0, Arial(8), kSixDigits, Bound([row] { return row->kmPrivate; })),
          NumberControl(12, 154, 0, Arial(8), kSixDigits, Bound([row] { return row->kmBusiness; })), text2}});

    const ReportFont bold = Arial(8, true);
    layout.bands.push_back(
        {kTotalsBand,
         {Shape(14, ControlKind::Line, 0, 1, 166, 0),
          NumberControl(15, 143, 1, bold, kSixDigits, Bound([sumPrivate] { return *sumPrivate; })),
          NumberControl(16, 154, 1, bold, kSixDigits, Bound([sumBusiness] { return *sumBusiness; })),
          NumberControl(17, 142, 5, bold, kPercentPositions,
                        Bound([percentPrivate] { return *percentPrivate; })),
          NumberControl(18, 153, 5, bold, kPercentPositions,
                        Bound([percentBusiness] { return *percentBusiness; }))}});
    layout.bands.push_back(ProtocolBand(protocolRow));
    return layout;
}

} // namespace

LogbookReport::LogbookReport()
    : report_(LogbookLayout(&reportTitle_, &row_, &sumPrivate_, &sumBusiness_, &percentPrivate_,
                            &percentBusiness_, &footer_, &protocolPages_, &protocolRow_)) {}

QString JournalFooter(const JournalPrint& journal, const QDateTime& printedAt) {
    if (!journal.present) {
        return {};
    }
    if (!journal.covered) {
        return QString::fromUtf8(kUncoveredPrint.data(), static_cast<qsizetype>(kUncoveredPrint.size()));
    }
    return QStringLiteral("Prüfwert ") + QString::fromStdString(journal.checkValue) +
           QStringLiteral(" · Stand ") + printedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

ProtocolTexts LogbookProtocolTexts(const ProtocolRow& row) {
    ProtocolTexts texts;
    texts.time = QString::fromStdString(ShowJournalTime(row.time));
    texts.kind = QString::fromStdString(row.kind);
    if (row.before) {
        texts.before = QStringLiteral("vorher: ") + TripText(*row.before);
    }
    if (row.after) {
        texts.after = QStringLiteral("nachher: ") + TripText(*row.after);
    }
    // One line when there is only one trip to show.
    if (texts.before.isEmpty()) {
        std::swap(texts.before, texts.after);
    }
    return texts;
}

void LogbookReport::Produce(const TripList& list, int year, std::string_view vehicleName15,
                            const JournalPrint* journal, const QDateTime& printedAt) {
    report_.Open();
    PrintBands(list, year, vehicleName15, journal, printedAt);
}

bool LogbookReport::ProduceOnto(QPagedPaintDevice& device, const TripList& list, int year,
                                std::string_view vehicleName15, const JournalPrint* journal,
                                const QDateTime& printedAt) {
    if (!report_.OpenOnDevice(device)) {
        return false;
    }
    PrintBands(list, year, vehicleName15, journal, printedAt);
    return report_.CloseDevice();
}

void LogbookReport::PrintBands(const TripList& list, int year, std::string_view vehicleName15,
                               const JournalPrint* journal, const QDateTime& printedAt) {
    footer_ = journal != nullptr ? JournalFooter(*journal, printedAt) : QString();
    protocolPages_ = false;
    reportTitle_ = LogbookTitle(year, vehicleName15);
    shadeNextRow_ = false;
    const std::size_t count = list.rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        row_ = LogbookRowTexts(list.rows[i]);
        report_.SetControlHeight(kRowBackground, row_.text2.isEmpty() ? 3 : 6);
        report_.SetControlFill(kRowBackground, shadeNextRow_ ? kPlainRow : kShadedRow);
        shadeNextRow_ = !shadeNextRow_;
        report_.PrintBand(kTripBand);
    }
    sumPrivate_ = Whole(list.SumPrivate);
    sumBusiness_ = Whole(list.SumBusiness);
    percentPrivate_ = QString::fromStdString(PercentPrivatePrinted(list));
    percentBusiness_ = QString::fromStdString(PercentBusinessPrinted(list));
    report_.PrintBand(kTotalsBand);
    report_.EndPage();
    if (journal == nullptr || journal->protocol.empty()) {
        return;
    }
    protocolPages_ = true;
    for (const ProtocolRow& row : journal->protocol) {
        protocolRow_ = LogbookProtocolTexts(row);
        report_.PrintBand(kProtocolBand);
    }
    report_.EndPage();
    protocolPages_ = false;
}

} // namespace kw

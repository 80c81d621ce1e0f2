#include "logbook/window/LogbookLayout.h"

#include "logbook/window/TripListView.h"
#include "runtime/window/DeferredIcon.h"
#include "runtime/window/DialogUnits.h"
#include "runtime/window/Keyboard.h"
#include "runtime/window/MoveOnKeys.h"
#include "runtime/window/Pictures.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace kw {
namespace {

constexpr int kFirstYear = 1980;
// The bottom row's places: private sum, its "km", business sum, its "km".
constexpr int kSumPrivateX = 307;
constexpr int kSumPrivateUnitX = 337;
constexpr int kSumBusinessX = 340;
constexpr int kSumBusinessUnitX = 370;
const QString kSumSample = QStringLiteral("999999");
const QString kKm = QStringLiteral("km");
constexpr int kLastYear = 2999;
const QColor kToolBarYellow(224, 224, 192);

template <class W> W* Named(W* widget, const char* name, int number) {
    widget->setObjectName(QString::fromLatin1(name));
    if (number != 0) {
        SetControlNumber(widget, number);
    }
    return widget;
}

QAction* MenuItem(QMenu* menu, const char* text, const char* name, int number) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("controlNumber", number);
    return action;
}

QFont Resized(QFont font, int pointSize, bool bold) {
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// Width in dialog units that a text of the font needs, with room for an entry's frame.
int EntryWidth(const DialogUnits& units, const QFont& font, const QString& sample) {
    return units.XFromPixels(QFontMetrics(font).horizontalAdvance(sample) + 8);
}

int TextWidth(const DialogUnits& units, const QFont& font, const QString& text) {
    return units.XFromPixels(QFontMetrics(font).horizontalAdvance(text) + 2);
}

// An entry one text line high: its frame must not eat the line.
QLineEdit* Entry(QWidget* parent, const char* name, int number) {
    auto* edit = Named(new QLineEdit(parent), name, number);
    edit->setTextMargins(0, 0, 0, 0);
    return edit;
}

QLabel* Prompt(QWidget* parent, const DialogUnits& units, const char* text, const char* name, int x, int y) {
    auto* label = Named(new QLabel(QString::fromUtf8(text), parent), name, 0);
    label->setAttribute(Qt::WA_TranslucentBackground);
    PlaceInUnits(label, units, x, y, TextWidth(units, label->font(), label->text()), 8);
    return label;
}

QLabel* BottomText(QWidget* parent, const DialogUnits& units, const char* name, int number, int x,
                   const QString& sample, Qt::Alignment alignment, const QString& text = {}) {
    auto* label = Named(new QLabel(text, parent), name, number);
    label->setAlignment(alignment | Qt::AlignVCenter);
    PlaceInUnits(label, units, x, 0, TextWidth(units, label->font(), sample), 8);
    return label;
}

QPushButton* IconButton(QWidget* parent, const DialogUnits& units, const char* name, int number,
                        const char* icon, QRect rect) {
    auto* button = Named(new QPushButton(parent), name, number);
    // Its SVG is read when the button is first drawn: the window shows first.
    button->setIcon(DeferredIcon(QString::fromLatin1(icon)));
    PlaceInUnits(button, units, rect);
    const int side = qMin(button->width(), button->height()) - 10;
    button->setIconSize(QSize(side, side));
    // Enter presses the focused button, as on every button of the window.
    button->setAutoDefault(true);
    return button;
}

void BuildMenu(QMainWindow* window, LogbookControls& c) {
    QMenu* program = window->menuBar()->addMenu(QStringLiteral("&Kilometer-Wart"));
    program->setObjectName(QStringLiteral("programMenu"));
    c.print = MenuItem(program, "&Drucken…", "printAction", 0);
    c.print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    c.savePdf = MenuItem(program, "Als &PDF speichern…", "savePdfAction", 0);
    c.exportCsv = MenuItem(program, "&CSV exportieren…", "exportCsvAction", 0);
    c.importCsv = MenuItem(program, "CSV &importieren…", "importCsvAction", 0);
    program->addSeparator();
    c.quit = MenuItem(program, "&Beenden", "quitAction", 1);
    c.quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* help = window->menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->setObjectName(QStringLiteral("helpMenu"));
    c.info = MenuItem(help, "&Info", "infoAction", 2);
    c.operatingHelp = MenuItem(help, "&Bedienung", "operatingHelpAction", 3);
}

void BuildToolBar(LogbookControls& c, const DialogUnits& units) {
    QWidget* bar = c.toolBar;
    auto* panel = Named(new QFrame(bar), "toolBarPanel", 0);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette yellow = panel->palette();
    yellow.setColor(QPalette::Window, kToolBarYellow);
    panel->setPalette(yellow);
    PlaceInUnits(panel, units, 0, 3, 345, 22);

    c.yearSpin = Named(new QSpinBox(bar), "yearSpin", 4);
    c.yearSpin->setRange(kFirstYear, kLastYear);
    c.yearSpin->setSingleStep(1);
    // A typed year takes effect when accepted; a step of the arrows at once.
    c.yearSpin->setKeyboardTracking(false);
    c.yearSpin->setFont(Resized(c.yearSpin->font(), 8, true));
    c.yearSpin->setToolTip(
        QString::fromUtf8("Für das hier gewählte Jahr werden die eingetragenen Fahrten als Liste angezeigt"));
    PlaceInUnits(c.yearSpin, units, 3, 9, 31, 10);

    static const char* const kVehicleNames[] = {"vehicleButton1", "vehicleButton2", "vehicleButton3",
                                                "vehicleButton4"};
    for (int i = 0; i < 4; ++i) {
        auto* button = Named(new QPushButton(bar), kVehicleNames[i], 5 + i);
        button->setCheckable(true);
        button->setAutoDefault(true);
        button->setFont(Resized(button->font(), 8, false));
        PlaceInUnits(button, units, 50 + 75 * i, 8, 66, 12);
        c.vehicleButtons[static_cast<std::size_t>(i)] = button;
    }
    c.printButton = IconButton(bar, units, "printButton", 9, ":/icons/exp_pri.svg", QRect(346, 4, 38, 20));
}

void BuildClient(LogbookControls& c, const DialogUnits& units) {
    QWidget* client = c.client;
    const QFont font = client->font();
    const int lineEntryHeight = units.YFromPixels(QFontMetrics(font).height() + 6);

    Prompt(client, units, "Datum", "datePrompt", 5, 5);
    Prompt(client, units, "Start-km", "startKmPrompt", 5, 15);
    Prompt(client, units, "End-km", "endKmPrompt", 5, 25);

    EntryFields& e = c.entry;
    e.date = Entry(client, "dateEdit", 13);
    PlaceInUnits(e.date, units, 45, 5, EntryWidth(units, font, QStringLiteral("00.00.0000")), 8);
    e.startKm = Entry(client, "startKmEdit", 14);
    PlaceInUnits(e.startKm, units, 45, 15, EntryWidth(units, font, QStringLiteral("000000")), 8);
    e.endKm = Entry(client, "endKmEdit", 15);
    PlaceInUnits(e.endKm, units, 45, 25, EntryWidth(units, font, QStringLiteral("000000")), 8);
    e.text1 = Entry(client, "text1Edit", 16);
    PlaceInUnits(e.text1, units, 100, 5, 230, lineEntryHeight);
    e.text2 = Entry(client, "text2Edit", 17);
    PlaceInUnits(e.text2, units, 100, 20, 230, lineEntryHeight);
    e.SetUp();

    c.takeOverButton =
        IconButton(client, units, "takeOverButton", 10, ":/icons/check4.svg", QRect(340, 10, 20, 20));
    c.takeOverButton->setToolTip(
        QString::fromUtf8("Daten aus den Eingabefeldern ins Fahrtenbuch übernehmen"));
    c.takeOverButton->setEnabled(false);
    c.clearButton =
        IconButton(client, units, "clearButton", 11, ":/icons/cancel4.svg", QRect(363, 10, 20, 20));
    c.clearButton->setToolTip(QString::fromUtf8("Daten aus den Eingabefeldern löschen"));
    c.clearButton->setEnabled(false);

    c.tripList = Named(new TripListView(client), "tripList", 12);
    PlaceInUnits(c.tripList, units, 5, 38, 375, kLogbookHeight - 82);
    c.tripList->SetColumnWidths(units);

    const QString share = QStringLiteral("100,00");
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;
    c.sumRow = {BottomText(client, units, "sumPrivate", 18, kSumPrivateX, kSumSample, right),
                BottomText(client, units, "sumPrivateUnit", 19, kSumPrivateUnitX, kKm, left, kKm),
                BottomText(client, units, "sumBusiness", 20, kSumBusinessX, kSumSample, right),
                BottomText(client, units, "sumBusinessUnit", 21, kSumBusinessUnitX, kKm, left, kKm)};
    c.percentRow = {BottomText(client, units, "percentPrivate", 22, 310, share, right),
                    BottomText(client, units, "percentPrivateSign", 23, 337, QStringLiteral("%"), left,
                               QStringLiteral("%")),
                    BottomText(client, units, "percentBusiness", 24, 344, share, right),
                    BottomText(client, units, "percentBusinessSign", 25, 370, QStringLiteral("%"), left,
                               QStringLiteral("%"))};
}

} // namespace

LogbookControls BuildLogbookControls(QMainWindow* window, const DialogUnits& units) {
    LogbookControls c;
    BuildMenu(window, c);

    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("centralArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    c.toolBar = new QWidget(central);
    c.toolBar->setObjectName(QStringLiteral("toolBar"));
    c.toolBar->setFixedHeight(units.YToPixels(kToolBarHeight));
    layout->addWidget(c.toolBar);

    c.client = new QWidget(central);
    c.client->setObjectName(QStringLiteral("clientArea"));
    c.client->setAutoFillBackground(true);
    QPalette tiled = c.client->palette();
    tiled.setBrush(QPalette::Window, QBrush(PpmPicture(QStringLiteral(":/pictures/wizbck03.ppm"))));
    c.client->setPalette(tiled);
    layout->addWidget(c.client, 1);
    window->setCentralWidget(central);

    BuildToolBar(c, units);
    BuildClient(c, units);

    // Tab walks the controls in the order of their numbers.
    QWidget* order[] = {c.yearSpin,          c.vehicleButtons[0], c.vehicleButtons[1], c.vehicleButtons[2],
                        c.vehicleButtons[3], c.printButton,       c.takeOverButton,    c.clearButton,
                        c.tripList,          c.entry.date,        c.entry.startKm,     c.entry.endKm,
                        c.entry.text1,       c.entry.text2};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    return c;
}

void PlaceSumRow(const LogbookControls& c, const DialogUnits& units) {
    QLabel* const privateSum = c.sumRow[0];
    QLabel* const privateKm = c.sumRow[1];
    QLabel* const businessSum = c.sumRow[2];
    const QFontMetrics metrics(privateSum->font());
    const auto px = [&units](int x) { return units.XToPixels(x); };
    const int numberWidth = px(TextWidth(units, privateSum->font(), kSumSample));
    const int kmWidth = px(TextWidth(units, privateKm->font(), kKm));
    const int kmText = metrics.horizontalAdvance(kKm);
    const int unitGap = px(kSumPrivateUnitX) - px(kSumPrivateX) - numberWidth; // a sum to its "km"
    const auto place = [](QLabel* label, int left, int right) {
        label->setGeometry(left, label->y(), right - left, label->height());
    };

    // The business sum ends where the layout ends it; its text grows to the left.
    const int businessRight = px(kSumBusinessX) + numberWidth;
    const int businessText = metrics.horizontalAdvance(businessSum->text());
    const int businessTextLeft = businessRight - businessText;
    int kmX = px(kSumPrivateUnitX);
    // The room the layout leaves between a "km" and a four-digit sum after it, at least a blank.
    const int gap =
        std::max(px(2), businessRight - metrics.horizontalAdvance(QStringLiteral("9999")) - (kmX + kmText));
    const bool moved = kmX + kmText + gap > businessTextLeft;
    if (moved) {
        // Boxes as wide as their texts, so that neither reaches into the other.
        kmX = businessTextLeft - gap - kmText;
        place(businessSum, businessTextLeft - 1, businessRight);
        place(privateKm, kmX, kmX + kmText + 1);
    } else {
        place(businessSum, std::min(px(kSumBusinessX), businessTextLeft - 2), businessRight);
        place(privateKm, kmX, kmX + kmWidth);
    }
    // The private sum keeps its distance to its "km".
    const int privateRight = kmX - unitGap;
    const int privateText = metrics.horizontalAdvance(privateSum->text()) + 2;
    place(privateSum, privateRight - std::max(numberWidth, privateText), privateRight);
}

void BindMoveOnKeys(const LogbookControls& c, MoveOnKeys& keys) {
    const EntryFields& e = c.entry;
    for (QWidget* control : {static_cast<QWidget*>(c.yearSpin), static_cast<QWidget*>(c.printButton),
                             static_cast<QWidget*>(c.takeOverButton), static_cast<QWidget*>(c.clearButton)}) {
        keys.UpMovesBack(control);
    }
    for (QPushButton* button : c.vehicleButtons) {
        keys.UpMovesBack(button);
    }
    for (QLineEdit* field : {e.date, e.startKm, e.endKm, e.text1, e.text2}) {
        keys.UpMovesBack(field);
        keys.EnterMovesOn(field);
    }
    keys.CompletionListMovesOn(e.text1);
    keys.CompletionListMovesOn(e.text2);
}

} // namespace kw

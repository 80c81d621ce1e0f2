#include "logbook/window/tests/LogbookFixture.h"
#include "runtime/window/DialogUnits.h"
#include "runtime/window/KeyCodes.h"
#include "runtime/window/Keyboard.h"

#include <QAction>
#include <QHeaderView>
#include <QMenuBar>
#include <QResource>
#include <QScrollBar>

namespace kw::test {
namespace {

using LogbookLayoutTest = LogbookFixture;

struct Placement {
    const char* name;
    int number;              // 0 for a prompt
    int x, y, width, height; // dialog units; -1 where the font decides
};

// Tool bar controls relative to the tool bar, the others relative to the client area below it.
const Placement kPlacements[] = {
    {"toolBarPanel", 0, 0, 3, 345, 22},
    {"yearSpin", 4, 3, 9, 31, 10},
    {"vehicleButton1", 5, 50, 8, 66, 12},
    {"vehicleButton2", 6, 125, 8, 66, 12},
    {"vehicleButton3", 7, 200, 8, 66, 12},
    {"vehicleButton4", 8, 275, 8, 66, 12},
    {"printButton", 9, 346, 4, 38, 20},
    {"datePrompt", 0, 5, 5, -1, -1},
    {"startKmPrompt", 0, 5, 15, -1, -1},
    {"endKmPrompt", 0, 5, 25, -1, -1},
    {"dateEdit", 13, 45, 5, -1, 8},
    {"startKmEdit", 14, 45, 15, -1, 8},
    {"endKmEdit", 15, 45, 25, -1, 8},
    {"text1Edit", 16, 100, 5, 230, -1},
    {"text2Edit", 17, 100, 20, 230, -1},
    {"takeOverButton", 10, 340, 10, 20, 20},
    {"clearButton", 11, 363, 10, 20, 20},
    {"tripList", 12, 5, 38, 375, 219 - 82},
    {"sumPrivate", 18, 307, 219 - 42, -1, -1},
    {"sumPrivateUnit", 19, 337, 219 - 42, -1, -1},
    {"sumBusiness", 20, 340, 219 - 42, -1, -1},
    {"sumBusinessUnit", 21, 370, 219 - 42, -1, -1},
    {"percentPrivate", 22, 310, 219 - 32, -1, -1},
    {"percentPrivateSign", 23, 337, 219 - 32, -1, -1},
    {"percentBusiness", 24, 344, 219 - 32, -1, -1},
    {"percentBusinessSign", 25, 370, 219 - 32, -1, -1},
};

void ExpectNear(int actual, int expected, const char* what, const char* name) {
    if (expected >= 0) {
        // One unit either way: pixels round both ways.
        EXPECT_NEAR(actual, expected, 1) << name << " " << what;
    }
}

TEST_F(LogbookLayoutTest, ControlsStandWhereTheWindowPlacesThem) {
    WinFahrtenbuch& window = OpenWindow();
    const DialogUnits& units = window.Units();
    const QRect client = GeometryInUnits(Find<QWidget>("clientArea"), units);
    EXPECT_NEAR(client.width(), 386, 1);
    EXPECT_NEAR(client.height(), 219, 1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kilometer-Wart"));
    EXPECT_EQ(window.windowIcon().availableSizes(),
              QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}));
    EXPECT_EQ(Find<QWidget>("clientArea")->palette().brush(QPalette::Window).texture().size(),
              QSize(256, 256));
    // Its pixels are read in place, not unpacked at every start.
    EXPECT_EQ(QResource(QStringLiteral(":/pictures/wizbck03.ppm")).compressionAlgorithm(),
              QResource::NoCompression);
    EXPECT_EQ(window.font().pointSize(), 10);

    for (const Placement& p : kPlacements) {
        const QWidget* widget = Find<QWidget>(p.name);
        ASSERT_NE(widget, nullptr);
        const QRect r = GeometryInUnits(widget, units);
        ExpectNear(r.x(), p.x, "x", p.name);
        ExpectNear(r.y(), p.y, "y", p.name);
        ExpectNear(r.width(), p.width, "width", p.name);
        ExpectNear(r.height(), p.height, "height", p.name);
        EXPECT_EQ(ControlNumber(widget), p.number) << p.name;
        EXPECT_GT(r.width(), 0) << p.name;
    }
    // The sums line up with their units; the text fields are wide enough for their formats.
    EXPECT_LE(Find<QLabel>("sumPrivate")->geometry().right(), Find<QLabel>("sumPrivateUnit")->x());
    EXPECT_LE(Find<QLabel>("percentBusiness")->geometry().right(), Find<QLabel>("percentBusinessSign")->x());
    const QLineEdit* date = Field("dateEdit");
    EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")));
}

// Where a label's text stands in its parent: a number ends at the label's right edge, a unit starts
// at its left.
QRect Drawn(const QLabel* label) {
    const int width = label->fontMetrics().horizontalAdvance(label->text());
    const QRect box = label->geometry();
    const int left = (label->alignment() & Qt::AlignRight) ? box.x() + box.width() - width : box.x();
    return {left, box.y(), width, box.height()};
}

// Sums up to seven digits stand apart from each other and from their "km"; up to four digits they
// keep the layout's places.
TEST_F(LogbookLayoutTest, SumsNeverRunIntoEachOtherOrIntoTheirKm) {
    // The year that showed "4698 km30877 km".
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 31877, "Messe"));
    Store(Trip(1, PackDate(9, 1, 2014), 36575, 36575, "Endstand"));
    WinFahrtenbuch& window = OpenWindow(2014);
    const LogbookControls& c = window.Controls();
    const int clientWidth = Find<QWidget>("clientArea")->width();
    const auto expectApart = [&](const char* shown, bool boxesApart) {
        for (std::size_t i = 0; i < c.sumRow.size(); ++i) {
            EXPECT_GE(Drawn(c.sumRow[i]).left(), 0) << shown;
            EXPECT_LE(Drawn(c.sumRow[i]).right(), clientWidth) << shown;
            if (i == 0) {
                continue;
            }
            // At least a blank's width between what the two show.
            EXPECT_GE(Drawn(c.sumRow[i]).left() - Drawn(c.sumRow[i - 1]).right(), window.Units().XToPixels(2))
                << shown << " before " << c.sumRow[i]->objectName().toStdString();
            if (boxesApart) {
                EXPECT_LT(c.sumRow[i - 1]->geometry().right(), c.sumRow[i]->geometry().left())
                    << shown << " before " << c.sumRow[i]->objectName().toStdString();
            }
        }
    };
    ASSERT_EQ(Text("sumPrivate"), QStringLiteral("4698"));
    ASSERT_EQ(Text("sumBusiness"), QStringLiteral("30877"));
    expectApart("4698 30877", true);

    const struct {
        const char* privateSum;
        const char* businessSum;
        bool boxesApart; // false: the business sum fits its place, where the layout's boxes overlap
    } wide[] = {{"999999", "999999", true},
                {"1234567", "7654321", true},
                {"7", "1234567", true},
                {"1234567", "7", false}};
    for (const auto& w : wide) {
        c.sumRow[0]->setText(QString::fromLatin1(w.privateSum));
        c.sumRow[2]->setText(QString::fromLatin1(w.businessSum));
        PlaceSumRow(c, window.Units());
        expectApart((std::string(w.privateSum) + " " + w.businessSum).c_str(), w.boxesApart);
    }

    c.sumRow[0]->setText(QStringLiteral("9999"));
    c.sumRow[2]->setText(QStringLiteral("9999"));
    PlaceSumRow(c, window.Units());
    expectApart("9999 9999", false);
    const int places[] = {307, 337, 340, 370};
    for (std::size_t i = 0; i < c.sumRow.size(); ++i) {
        EXPECT_NEAR(GeometryInUnits(c.sumRow[i], window.Units()).x(), places[i], 1) << i;
    }
}

TEST_F(LogbookLayoutTest, ControlsCarryTheirFormatsAndHints) {
    OpenWindow();
    const QSpinBox* spin = Find<QSpinBox>("yearSpin");
    EXPECT_EQ(spin->minimum(), 1980);
    EXPECT_EQ(spin->maximum(), 2999);
    EXPECT_EQ(spin->singleStep(), 1);
    EXPECT_TRUE(spin->font().bold());
    EXPECT_EQ(spin->font().pointSize(), 8);
    EXPECT_EQ(
        spin->toolTip(),
        QString::fromUtf8("Für das hier gewählte Jahr werden die eingetragenen Fahrten als Liste angezeigt"));

    for (const char* name : {"vehicleButton1", "vehicleButton2", "vehicleButton3", "vehicleButton4"}) {
        EXPECT_TRUE(Find<QPushButton>(name)->isCheckable()) << name;
        EXPECT_EQ(Find<QPushButton>(name)->font().pointSize(), 8) << name;
    }
    EXPECT_TRUE(Find<QPushButton>("printButton")->text().isEmpty());
    EXPECT_FALSE(Find<QPushButton>("printButton")->icon().isNull());

    const QPushButton* takeOver = Find<QPushButton>("takeOverButton");
    const QPushButton* clear = Find<QPushButton>("clearButton");
    EXPECT_FALSE(takeOver->icon().isNull());
    EXPECT_FALSE(clear->icon().isNull());
    EXPECT_EQ(takeOver->toolTip(),
              QString::fromUtf8("Daten aus den Eingabefeldern ins Fahrtenbuch übernehmen"));
    EXPECT_EQ(clear->toolTip(), QString::fromUtf8("Daten aus den Eingabefeldern löschen"));

    EXPECT_EQ(Field("startKmEdit")->maxLength(), 6);
    EXPECT_EQ(Field("endKmEdit")->maxLength(), 6);
    EXPECT_EQ(Field("text1Edit")->maxLength(), 60);
    EXPECT_EQ(Field("text2Edit")->maxLength(), 60);

    const QList<QAction*> menus = Find<QMenuBar>("")->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&Kilometer-Wart"));
    EXPECT_EQ(menus[0]->menu()->actions().constLast()->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Hilfe"));
    QStringList help;
    for (const QAction* item : menus[1]->menu()->actions()) {
        help << item->text();
    }
    EXPECT_EQ(help, (QStringList{"&Info", "&Bedienung"}));
}

TEST_F(LogbookLayoutTest, ListHasSevenResizableColumns) {
    WinFahrtenbuch& window = OpenWindow();
    const TripListView* list = Find<TripListView>("tripList");
    struct Column {
        const char* header;
        int width;
        Qt::Alignment alignment;
    };
    const Column columns[] = {{"Datum", 40, Qt::AlignLeft},   {"Start", 33, Qt::AlignHCenter},
                              {"Ende", 33, Qt::AlignHCenter}, {"Text", 190, Qt::AlignLeft},
                              {"privat", 32, Qt::AlignRight}, {"Geschäft", 32, Qt::AlignRight},
                              {"", 10, Qt::AlignLeft}};
    ASSERT_EQ(list->columnCount(), 7);
    // The empty last column gives way to the scroll bar: no horizontal scroll bar at the start.
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_LE(window.Units().XFromPixels(list->columnWidth(6)), 10);
    for (int i = 0; i < 6; ++i) {
        const Column& column = columns[i];
        EXPECT_EQ(list->headerItem()->text(i), QString::fromUtf8(column.header)) << i;
        EXPECT_NEAR(window.Units().XFromPixels(list->columnWidth(i)), column.width, 1) << i;
        EXPECT_EQ(list->header()->sectionResizeMode(i), QHeaderView::Interactive) << i;
        EXPECT_EQ(Qt::Alignment(list->headerItem()->textAlignment(i)) & Qt::AlignHorizontal_Mask,
                  column.alignment)
            << i;
    }
    EXPECT_NE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(LogbookLayoutTest, EmptyStartShowsNoTripsAndZeroShares) {
    parameters_.CurrentVehicle = 3;
    WinFahrtenbuch& window = OpenWindow(2014);
    EXPECT_EQ(ListRows(), 0);
    EXPECT_EQ(Text("sumPrivate"), QStringLiteral("0"));
    EXPECT_EQ(Text("sumBusiness"), QStringLiteral("0"));
    EXPECT_EQ(Text("percentPrivate"), QStringLiteral("0,00"));
    EXPECT_EQ(Text("percentBusiness"), QStringLiteral("0,00"));
    EXPECT_EQ(Find<QSpinBox>("yearSpin")->value(), 2014);
    EXPECT_EQ(window.ListedYear(), 2014);
    const char* buttons[] = {"vehicleButton1", "vehicleButton2", "vehicleButton3", "vehicleButton4"};
    for (int i = 0; i < 4; ++i) {
        const QPushButton* button = Find<QPushButton>(buttons[i]);
        EXPECT_EQ(button->text(), QStringLiteral("&%1. Auto").arg(i + 1));
        EXPECT_EQ(button->isChecked(), i == 2) << buttons[i];
    }
    EXPECT_FALSE(Find<QPushButton>("takeOverButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("clearButton")->isEnabled());
    EXPECT_EQ(window.EntryRecord().AUTONR, 3);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LogbookLayoutTest, OpeningShowsStartInfoAndSelectsTheLastRow) {
    Store(Trip(1, PackDate(2, 1, 2014), 1000, 1100, "Kunde A"));
    Store(Trip(1, PackDate(5, 1, 2014), 1100, 1250, "Kunde B"));
    Store(Trip(1, PackDate(7, 1, 2014), 1400, 1420, "Kunde C"));
    int startInfos = 0;
    companions_.showStartInfo = [&](QWidget*) { ++startInfos; };
    OpenWindow(2014);
    EXPECT_EQ(startInfos, 1);
    ASSERT_EQ(ListRows(), 4);
    EXPECT_EQ(Find<TripListView>("tripList")->SelectedRow(), 3);
    const QStringList gap{"", "1250", "1400", "- privat -", "150", "", ""};
    const QStringList trip{"05.01.2014", "1100", "1250", "Kunde B", "", "150", ""};
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(Cell(2, column), gap[column]) << column;
        EXPECT_EQ(Cell(1, column), trip[column]) << column;
    }
    EXPECT_EQ(Text("sumPrivate"), QStringLiteral("150"));
    EXPECT_EQ(Text("sumBusiness"), QStringLiteral("270"));
    EXPECT_EQ(Text("percentPrivate"), QStringLiteral("35,71"));
    EXPECT_EQ(Text("percentBusiness"), QStringLiteral("64,29"));
}

TEST_F(LogbookLayoutTest, BottomRowFollowsTheHeightDownToOneHundredUnits) {
    WinFahrtenbuch& window = OpenWindow();
    const DialogUnits& units = window.Units();
    QWidget* client = Find<QWidget>("clientArea");
    const int extra = window.height() - client->height();
    const auto resizeClient = [&](int heightInUnits) {
        window.resize(window.width(), extra + units.YToPixels(heightInUnits));
        QCoreApplication::processEvents();
    };
    const auto y = [&](const char* name) { return GeometryInUnits(Find<QWidget>(name), units).y(); };

    resizeClient(150);
    EXPECT_NEAR(y("sumPrivate"), 150 - 42, 1);
    EXPECT_NEAR(y("sumBusinessUnit"), 150 - 42, 1);
    EXPECT_NEAR(y("percentPrivate"), 150 - 32, 1);
    EXPECT_NEAR(y("percentBusinessSign"), 150 - 32, 1);
    EXPECT_NEAR(GeometryInUnits(Find<QWidget>("tripList"), units).height(), 150 - 82, 1);

    const QRect list = Find<QWidget>("tripList")->geometry();
    const QRect sum = Find<QWidget>("sumPrivate")->geometry();
    const QRect percent = Find<QWidget>("percentBusiness")->geometry();
    resizeClient(90);
    EXPECT_EQ(Find<QWidget>("tripList")->geometry(), list);
    EXPECT_EQ(Find<QWidget>("sumPrivate")->geometry(), sum);
    EXPECT_EQ(Find<QWidget>("percentBusiness")->geometry(), percent);
}

// F2 does nothing outside the list; Enter and Up belong to the controls, never to the program.
TEST_F(LogbookLayoutTest, FocusSetsTheEntryKeysAndTheListKeepsItsOwn) {
    Keyboard keyboard;
    keyboard.Install(qApp);
    WinFahrtenbuch& window = OpenWindow();
    // The keys of a focus change, whatever the platform does with real focus.
    for (const char* control : {"startKmEdit", "takeOverButton", "clearButton", "yearSpin"}) {
        emit qApp->focusChanged(nullptr, Find<QWidget>("tripList"));
        EXPECT_FALSE(keyboard.IsAlerted(&window, key::F2));
        emit qApp->focusChanged(nullptr, Find<QWidget>(control));
        EXPECT_TRUE(keyboard.IsAlerted(&window, key::F2)) << control;
        EXPECT_FALSE(keyboard.HasSubstitutions()) << control;
    }
    window_.reset();
}

} // namespace
} // namespace kw::test

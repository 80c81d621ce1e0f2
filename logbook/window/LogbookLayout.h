#pragma once

#include "logbook/window/EntryFields.h"

#include <array>

class QAction;
class QLabel;
class QMainWindow;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kw {

class DialogUnits;
class MoveOnKeys;
class TripListView;

// The controls of the logbook window, each with its object name and control number.
struct LogbookControls {
    QAction* print = nullptr;         // "&Drucken…", Ctrl+P: the print button's action
    QAction* savePdf = nullptr;       // "Als &PDF speichern…"
    QAction* exportCsv = nullptr;     // "&CSV exportieren…"
    QAction* importCsv = nullptr;     // "CSV &importieren…"
    QAction* quit = nullptr;          // 1 "&Beenden", Ctrl+Q
    QAction* info = nullptr;          // 2 "&Info"
    QAction* operatingHelp = nullptr; // 3 "&Bedienung"

    QWidget* toolBar = nullptr;
    QWidget* client = nullptr;

    QSpinBox* yearSpin = nullptr;                 // 4
    std::array<QPushButton*, 4> vehicleButtons{}; // 5 to 8
    QPushButton* printButton = nullptr;           // 9
    QPushButton* takeOverButton = nullptr;        // 10
    QPushButton* clearButton = nullptr;           // 11
    TripListView* tripList = nullptr;             // 12
    EntryFields entry;                            // 13 to 17
    std::array<QLabel*, 4> sumRow{};              // 18 to 21: private km, "km", business km, "km"
    std::array<QLabel*, 4> percentRow{};          // 22 to 25: private share, "%", business share, "%"
};

// Window size in dialog units, the tool bar not counted.
constexpr int kLogbookWidth = 386;
constexpr int kLogbookHeight = 219;
constexpr int kToolBarHeight = 27;

// Builds the menu, the tool bar and the client area of the window in dialog units of its font.
LogbookControls BuildLogbookControls(QMainWindow* window, const DialogUnits& units);

// Places the kilometre sums and their "km" at the layout's places while the sums fit there (four
// digits always do); a wider sum moves what stands left of it just as far as it needs, so that the
// sums never run into each other or into their "km". Call after setting the texts.
void PlaceSumRow(const LogbookControls& c, const DialogUnits& units);

// Up moves back on every control but the list, which keeps its arrows; Enter moves on in the entry
// fields and their completion lists alone, and presses the buttons.
void BindMoveOnKeys(const LogbookControls& c, MoveOnKeys& keys);

} // namespace kw

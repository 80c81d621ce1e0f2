#include "logbook/window/LogbookWindow.h"

#include "logbook/core/EntryRules.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/journal/TripFile.h"
#include "logbook/window/TripListView.h"
#include "runtime/window/FirstExpose.h"
#include "runtime/window/Keyboard.h"
#include "runtime/window/MoveOnKeys.h"
#include "runtime/window/Pictures.h"
#include "runtime/window/UserEvents.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace kw {
namespace {

// A window that is never exposed (started minimized, say) still gets its start picture and texts.
constexpr std::chrono::milliseconds kFirstShownAtTheLatest{1000};

QFont LogbookFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

WinFahrtenbuch::WinFahrtenbuch(LogbookSetup setup, QWidget* parent)
    : QMainWindow(parent), setup_(std::move(setup)), file_(*setup_.tripFile), params_(*setup_.parameters),
      units_(LogbookFont()), listedYear_(setup_.year) {
    setObjectName(QStringLiteral("WinFahrtenbuch"));
    setWindowTitle(QStringLiteral("Kilometer-Wart"));
    setWindowIcon(WindowIcon(QStringLiteral(":/icons/car18")));
    setFont(LogbookFont());
    c_ = BuildLogbookControls(this, units_);

    // The vehicle number indexes the four names: a stray value would reach beyond them.
    if (params_.CurrentVehicle < 1 || params_.CurrentVehicle > 4) {
        params_.CurrentVehicle = 1;
    }
    ResetEntry(entry_, params_.CurrentVehicle);
    if (setup_.takenOut) {
        // Its vehicle's list, so that the trip is checked and stored where it belongs.
        params_.CurrentVehicle = setup_.takenOut->trip.AUTONR;
        entry_ = setup_.takenOut->trip;
        takenOut_ = entry_;
        takeOut_ = setup_.takenOut->takeOut;
    }
    {
        const QSignalBlocker blocker(c_.yearSpin);
        c_.yearSpin->setValue(listedYear_);
    }
    FillList();
    ShowList();
    MarkCurrentVehicle();
    RefreshVehicleCaptions();
    if (takenOut_) {
        c_.entry.Show(entry_);
        SetButtons(true, true);
    }

    connect(c_.print, &QAction::triggered, this, &WinFahrtenbuch::Print);
    connect(c_.savePdf, &QAction::triggered, this, &WinFahrtenbuch::SavePdf);
    connect(c_.exportCsv, &QAction::triggered, this, &WinFahrtenbuch::ExportCsv);
    connect(c_.importCsv, &QAction::triggered, this, &WinFahrtenbuch::ImportCsv);
    connect(c_.quit, &QAction::triggered, this, &WinFahrtenbuch::Quit);
    connect(c_.info, &QAction::triggered, this, &WinFahrtenbuch::ShowInfo);
    connect(c_.operatingHelp, &QAction::triggered, this, &WinFahrtenbuch::StartOperatingHelp);
    connect(c_.yearSpin, &QSpinBox::valueChanged, this, [this] { SwitchVehicleOrYear(c_.yearSpin); });
    for (QPushButton* button : c_.vehicleButtons) {
        connect(button, &QPushButton::clicked, this, [this, button] { SwitchVehicleOrYear(button); });
    }
    connect(c_.printButton, &QPushButton::clicked, this, &WinFahrtenbuch::Print);
    connect(c_.takeOverButton, &QPushButton::clicked, this, &WinFahrtenbuch::TakeOver);
    connect(c_.clearButton, &QPushButton::clicked, this, &WinFahrtenbuch::ClearEntry);
    connect(c_.tripList, &TripListView::TakeOutRequested, this, &WinFahrtenbuch::TakeOutTrip);
    connect(c_.entry.date, &QLineEdit::editingFinished, this, &WinFahrtenbuch::AcceptDateField);
    // The start-km hint follows the date, whoever changes it.
    connect(c_.entry.date, &QLineEdit::textChanged, this, [this] { HintStartKm(); });
    for (QLineEdit* field : {c_.entry.startKm, c_.entry.endKm, c_.entry.text1, c_.entry.text2}) {
        connect(field, &QLineEdit::editingFinished, this, &WinFahrtenbuch::AcceptOtherField);
    }
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget*, QWidget* now) { FocusChanged(now); });
    c_.client->installEventFilter(this);
    c_.entry.date->installEventFilter(this);
    c_.entry.startKm->installEventFilter(this);

    BindMoveOnKeys(c_, *new MoveOnKeys(this));
    if (Keyboard* keyboard = setup_.keyboard != nullptr ? setup_.keyboard : Keyboard::Of(qApp)) {
        setup_.keyboard = keyboard;
        keyboard->SetEntryKeys(this);
    }

    const QSize client = units_.ToPixels(QSize(kLogbookWidth, kLogbookHeight));
    resize(client.width(),
           menuBar()->sizeHint().height() + units_.YToPixels(kToolBarHeight) + client.height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

WinFahrtenbuch::~WinFahrtenbuch() {
    // The children go only after this part of the window is gone; what they report then must not
    // reach it.
    disconnect(focusConnection_);
    for (QObject* child : findChildren<QObject*>()) {
        disconnect(child, nullptr, this, nullptr);
    }
    c_.client->removeEventFilter(this);
    c_.entry.date->removeEventFilter(this);
    c_.entry.startKm->removeEventFilter(this);
}

// --- events -------------------------------------------------------------------------------------

bool WinFahrtenbuch::event(QEvent* event) {
    if (IsUserEvent(event, UserEvent::ListRefreshed)) {
        c_.tripList->SelectLastRow();
        FocusDate();
        update();
        return true;
    }
    if (IsUserEvent(event, UserEvent::HelpClosed)) {
        HelpClosed();
        return true;
    }
    return QMainWindow::event(event);
}

void WinFahrtenbuch::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!opened_) {
        opened_ = true;
        Opened();
    }
}

void WinFahrtenbuch::Opened() {
    AfterFirstExpose(
        *this, [this] { FirstShown(); }, kFirstShownAtTheLatest);
    // Once the window has its final size, as after any resize.
    QTimer::singleShot(0, this, &WinFahrtenbuch::ArrangeBottomRow);
    c_.tripList->SelectLastRow();
    // The focus belongs in the date field, which needs the window to be the active one.
    activateWindow();
    FocusDate();
}

// What the window's first picture does not need comes once it is on the screen.
void WinFahrtenbuch::FirstShown() {
    firstShown_ = true;
    if (setup_.companions.showStartInfo) {
        setup_.companions.showStartInfo(this);
    }
    if (offered_ != nullptr) {
        c_.entry.Offer(*offered_);
    }
}

void WinFahrtenbuch::closeEvent(QCloseEvent* event) {
    if (quitting_) {
        event->accept();
        return;
    }
    if (!MayDiscardEntry()) {
        event->ignore();
        return;
    }
    if (helpThread_ != nullptr && helpThread_->isVisible()) {
        // The help window closes first and then asks again.
        PostUserEvent(helpThread_, UserEvent::CloseHelp);
        event->ignore();
        return;
    }
    event->accept();
}

void WinFahrtenbuch::keyPressEvent(QKeyEvent* event) {
    // Esc never closes the window: it is the clear button's key and does nothing while that is off.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (c_.clearButton->isEnabled()) {
            ClearEntry();
        }
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool WinFahrtenbuch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == c_.client && event->type() == QEvent::Resize) {
        ArrangeBottomRow();
    }
    if (watched == c_.entry.date && event->type() == QEvent::FocusOut) {
        dateLeftBy_ = static_cast<QFocusEvent*>(event)->reason();
    }
    // Tab forward, and Enter, which moves on as Tab does, take the hint; typing replaces it.
    if (watched == c_.entry.startKm && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            c_.entry.TakeStartKmHint();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool WinFahrtenbuch::focusNextPrevChild(bool next) {
    // From the last text, Tab and Enter go on to the take-over button rather than round to the tool
    // bar, so that a trip is typed and stored with Enter alone. Everywhere else, and backwards, the
    // order of the control numbers holds. (The application's record of the focus: the window's own
    // may lag behind after a completion list closed.)
    if (next && QApplication::focusWidget() == c_.entry.text2) {
        QWidget* const onwards[] = {c_.takeOverButton, c_.clearButton, c_.tripList, c_.entry.date};
        for (QWidget* control : onwards) {
            if (control->isEnabled()) {
                control->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QMainWindow::focusNextPrevChild(next);
}

void WinFahrtenbuch::FocusChanged(QWidget* now) {
    if (now == nullptr || now->window() != this || setup_.keyboard == nullptr) {
        return;
    }
    if (now == c_.tripList || c_.tripList->isAncestorOf(now)) {
        // F2 takes a trip out there.
        setup_.keyboard->ResetKeys(this);
    } else {
        setup_.keyboard->SetEntryKeys(this);
    }
}

// --- menu and tool bar --------------------------------------------------------------------------

void WinFahrtenbuch::Quit() {
    if (!MayDiscardEntry()) {
        return;
    }
    // Straight out, without waiting for the help window: it stays until the user closes it.
    quitting_ = true;
    close();
}

void WinFahrtenbuch::ShowInfo() {
    if (setup_.companions.showInstallInfo) {
        setup_.companions.showInstallInfo(this, setup_.dataFolder);
    }
}

void WinFahrtenbuch::StartOperatingHelp() {
    if (setup_.companions.showOperatingHelp) {
        c_.operatingHelp->setEnabled(false);
        helpThread_ = setup_.companions.showOperatingHelp(this);
    }
}

void WinFahrtenbuch::HelpClosed() {
    c_.operatingHelp->setEnabled(true);
    helpThread_ = nullptr;
}

void WinFahrtenbuch::Print() {
    const auto& name = params_.VehicleName[static_cast<std::size_t>(params_.CurrentVehicle - 1)];
    if (setup_.companions.printLogbook) {
        const JournalPrint journal = CheckedJournalPrint();
        setup_.companions.printLogbook(this, list_, listedYear_, std::string_view(name.data(), name.size()),
                                       journal);
    }
}

void WinFahrtenbuch::SwitchVehicleOrYear(QWidget* control) {
    c_.entry.Read(entry_);
    const auto button = std::find(c_.vehicleButtons.begin(), c_.vehicleButtons.end(), control);
    const bool vehicleButton = button != c_.vehicleButtons.end();
    const int chosenYear = c_.yearSpin->value();
    if (!IsEntryEmpty(entry_) && (vehicleButton || chosenYear != listedYear_)) {
        ShowMessage(MiddleNotice("Zum Wechsel müssen die Datensatz-Eingabefelder leer sein.",
                                 "Bitte die Eingabefelder entweder löschen oder bestätigen."));
        const QSignalBlocker blocker(c_.yearSpin);
        c_.yearSpin->setValue(listedYear_);
        FocusDate();
    } else if (vehicleButton) {
        const auto vehicle = static_cast<std::int16_t>(button - c_.vehicleButtons.begin() + 1);
        if (vehicle == params_.CurrentVehicle) {
            auto& name = params_.VehicleName[static_cast<std::size_t>(vehicle - 1)];
            if (setup_.companions.editVehicleName) {
                setup_.companions.editVehicleName(this, vehicle, name);
            }
            RefreshVehicleCaptions();
            if (!Save()) {
                return;
            }
        } else {
            params_.CurrentVehicle = vehicle;
        }
        update();
    }
    MarkCurrentVehicle();
    update();
    if (!Save()) {
        return;
    }
    const int year = c_.yearSpin->value();
    const int error = FillTripList(file_, params_.CurrentVehicle, year, list_);
    listedYear_ = year;
    ShowList();
    entry_.AUTONR = params_.CurrentVehicle;
    PostUserEvent(this, UserEvent::ListRefreshed);
    if (error != 0) {
        ShowMessage(ListReadNotice(error));
    }
}

// --- bottom row and captions --------------------------------------------------------------------

void WinFahrtenbuch::ArrangeBottomRow() {
    const int h = units_.YFromPixels(c_.client->height());
    if (h < 100) {
        return;
    }
    for (QLabel* label : c_.sumRow) {
        label->move(label->x(), units_.YToPixels(h - 42));
    }
    for (QLabel* label : c_.percentRow) {
        label->move(label->x(), units_.YToPixels(h - 32));
    }
    c_.tripList->resize(c_.tripList->width(), units_.YToPixels(h - 82));
}

std::string WinFahrtenbuch::VehicleName(int vehicle) const {
    std::string name(params_.VehicleName[static_cast<std::size_t>(vehicle - 1)].data(), 15);
    // Blank-padded as stored; a name never filled holds zero bytes, which count as blanks too.
    std::replace(name.begin(), name.end(), '\0', ' ');
    const std::string_view trimmed = TrimTrailingBlanks(name);
    return IsBlank(trimmed) ? std::string() : Cp1252ToUtf8(trimmed);
}

void WinFahrtenbuch::RefreshVehicleCaptions() {
    for (int n = 1; n <= 4; ++n) {
        const std::string name = VehicleName(n);
        QString caption = QStringLiteral("&") + QString::number(n);
        if (name.empty()) {
            caption += QStringLiteral(". Auto");
        } else {
            // A "&" of the name is shown as itself, not taken as a shortcut.
            QString shown = Utf8(name);
            shown.replace(QStringLiteral("&"), QStringLiteral("&&"));
            caption += QStringLiteral(" - ") + shown;
        }
        c_.vehicleButtons[static_cast<std::size_t>(n - 1)]->setText(caption);
    }
}

// --- helpers ------------------------------------------------------------------------------------

void WinFahrtenbuch::FillList() {
    const int error = FillTripList(file_, params_.CurrentVehicle, listedYear_, list_);
    if (error != 0) {
        ShowMessage(ListReadNotice(error));
    }
}

void WinFahrtenbuch::ShowList() {
    c_.entry.listedYear = listedYear_;
    // Offered anew only when the vehicle or its trips changed: another year alone changes nothing.
    bool collected = false;
    const TripSuggestions& suggestions = suggestions_.Of(file_, params_.CurrentVehicle, &collected);
    if (collected || &suggestions != offered_) {
        offered_ = &suggestions;
        // Before the window's first picture FirstShown() offers them.
        if (firstShown_) {
            c_.entry.Offer(suggestions);
        }
    }
    HintStartKm();
    c_.tripList->Show(list_);
    ShowSums();
}

void WinFahrtenbuch::HintStartKm() {
    TripRecord typed{};
    c_.entry.ReadDate(typed);
    if (typed.DATUM != 0) {
        c_.entry.HintStartKm(EndKmBefore(file_, params_.CurrentVehicle, typed.DATUM));
    } else {
        c_.entry.HintStartKm(offered_ != nullptr ? offered_->highestEndKm : 0);
    }
}

void WinFahrtenbuch::ShowSums() {
    c_.sumRow[0]->setText(Utf8(FormatWhole(list_.SumPrivate)));
    c_.sumRow[2]->setText(Utf8(FormatWhole(list_.SumBusiness)));
    PlaceSumRow(c_, units_);
    c_.percentRow[0]->setText(Utf8(PercentPrivateText(list_)));
    c_.percentRow[2]->setText(Utf8(PercentBusinessText(list_)));
}

void WinFahrtenbuch::MarkCurrentVehicle() {
    for (std::size_t i = 0; i < c_.vehicleButtons.size(); ++i) {
        c_.vehicleButtons[i]->setChecked(static_cast<int>(i) + 1 == params_.CurrentVehicle);
    }
}

void WinFahrtenbuch::SetButtons(bool takeOver, bool clear) {
    c_.takeOverButton->setEnabled(takeOver);
    c_.clearButton->setEnabled(clear);
}

void WinFahrtenbuch::FocusDate() {
    c_.entry.date->setFocus(Qt::OtherFocusReason);
}

bool WinFahrtenbuch::Save() {
    NoticeWindowPresenter notices(this);
    if (setup_.parameterFile.Save(params_, notices)) {
        return true;
    }
    EndProgram();
    return false;
}

void WinFahrtenbuch::EndProgram() {
    // The program ends at once; a trip taken out for changing goes back as it was stored.
    c_.entry.Read(entry_);
    if (takenOut_ && !IsEntryEmpty(entry_)) {
        file_.PutBack(*takenOut_, takeOut_);
    }
    takenOut_.reset();
    quitting_ = true;
    close();
    if (setup_.endProgram) {
        setup_.endProgram();
    } else {
        QCoreApplication::exit(0);
    }
}

bool WinFahrtenbuch::ShowMessage(const Notice& notice) {
    return ShowNotice(Utf8(notice.a), Utf8(notice.b), Utf8(notice.c), Utf8(notice.d), notice.middle,
                      notice.question, this);
}

} // namespace kw

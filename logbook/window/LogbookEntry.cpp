// The logbook window's entry fields: accepting them, storing a trip, taking one out and clearing.
#include "logbook/core/Dates.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/FileErrors.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/Numbers.h"
#include "logbook/journal/TripFile.h"
#include "logbook/window/LogbookWindow.h"
#include "logbook/window/TripListView.h"
#include "runtime/keyed/ErrorCodes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <iterator>

namespace kw {

void WinFahrtenbuch::AcceptDateField() {
    // Only Enter or Tab accept an empty field; leaving it otherwise, for the list say, accepts nothing.
    const bool accepting = c_.entry.date->hasFocus() || dateLeftBy_ == Qt::TabFocusReason;
    dateLeftBy_ = Qt::OtherFocusReason;
    if (!accepting && c_.entry.date->text().trimmed().isEmpty()) {
        return;
    }
    c_.entry.ReadDate(entry_);
    const DateAcceptance acceptance = AcceptDate(entry_);
    if (!acceptance.accepted) {
        c_.entry.date->clear();
        // Not while the focus is still leaving the field.
        QTimer::singleShot(0, this, &WinFahrtenbuch::FocusDate);
        return;
    }
    c_.entry.date->setText(QString::fromStdString(FormatDate(entry_.DATUM)));
    if (acceptance.enableClear) {
        c_.clearButton->setEnabled(true);
    }
}

void WinFahrtenbuch::AcceptOtherField() {
    c_.entry.Read(entry_);
    const EntryButtons buttons = UpdateEntryCommands(entry_);
    SetButtons(buttons.takeOver, buttons.clear);
}

void WinFahrtenbuch::TakeOver() {
    c_.entry.Read(entry_);
    entry_.AUTONR = params_.CurrentVehicle;
    const TripRecord trip = entry_;
    const TakeOverResult result =
        TakeOverTrip(file_, params_.CurrentVehicle, listedYear_, entry_, list_, takenOut_ ? takeOut_ : 0);
    if (result.stored && DateYear(trip.DATUM) != listedYear_) {
        // The list goes where the trip went, so that it stays in sight.
        listedYear_ = DateYear(trip.DATUM);
        const QSignalBlocker blocker(c_.yearSpin);
        c_.yearSpin->setValue(listedYear_);
        FillList();
    }
    if (result.stored || result.error != 0) {
        ShowList();
    }
    if (result.stored) {
        takenOut_.reset();
        c_.entry.Show(entry_);
        SelectTrip(trip);
        update();
    }
    SetButtons(result.buttons.takeOver, result.buttons.clear);
    if (result.notice) {
        ShowMessage(*result.notice);
    }
    FocusDate();
}

void WinFahrtenbuch::ClearEntry() {
    if (takenOut_) {
        if (const int error = file_.Discard(takeOut_); error != 0) {
            // Unrecorded, the deletion would be undone at the next start: the trip stays in the fields.
            ShowMessage(
                MiddleNotice("Die Fahrt konnte nicht gelöscht werden - Fehlercode " + FormatWhole(error),
                             "Die Eingabefelder bleiben erhalten."));
            FocusDate();
            return;
        }
    }
    ResetEntry(entry_, params_.CurrentVehicle);
    takenOut_.reset();
    c_.entry.Show(entry_);
    SetButtons(false, false);
    update();
    FocusDate();
}

void WinFahrtenbuch::TakeOutTrip() {
    c_.entry.Read(entry_);
    if (!IsEntryEmpty(entry_)) {
        ShowMessage(MiddleNotice("Zur Bearbeitung eines Datensatzes müssen die Eingabefelder leer sein.",
                                 "Bitte die Eingabefelder entweder löschen oder bestätigen."));
        return;
    }
    const int index = c_.tripList->SelectedRow();
    if (index >= 0 && static_cast<std::size_t>(index) < list_.rows.size() &&
        !IsGapRow(list_.rows[static_cast<std::size_t>(index)])) {
        const TripListRow& row = list_.rows[static_cast<std::size_t>(index)];
        TripRecord trip{};
        ResetEntry(trip, params_.CurrentVehicle);
        trip.DATUM = row.DATUM;
        trip.STARTKM = row.STARTKM;
        trip.ENDKM = row.ENDKM;
        std::copy(std::begin(row.TEXT1), std::end(row.TEXT1), trip.TEXT1);
        std::copy(std::begin(row.TEXT2), std::end(row.TEXT2), trip.TEXT2);
        TripRecord deleted{};
        const int error = file_.DeleteByStartKm(params_.CurrentVehicle, row.STARTKM, &deleted, &takeOut_);
        if (error == 0) {
            // Several trips may share the start km; the fields must hold the one that left the file.
            trip.DATUM = deleted.DATUM;
            trip.ENDKM = deleted.ENDKM;
            std::copy(std::begin(deleted.TEXT1), std::end(deleted.TEXT1), trip.TEXT1);
            std::copy(std::begin(deleted.TEXT2), std::end(deleted.TEXT2), trip.TEXT2);
            entry_ = trip;
            takenOut_ = trip;
            c_.entry.Show(entry_);
            FillList();
            ShowList();
            update();
            SetButtons(true, true);
        } else if (error == keyed::kRecordNotFound) {
            // Not in the file any more: show the row, leave file, list and buttons alone.
            entry_ = trip;
            c_.entry.Show(entry_);
        } else {
            ShowMessage(FileFailureNotice("Die Fahrt konnte nicht zur Bearbeitung herausgenommen werden",
                                          kTripFileName, error, "Sie bleibt unverändert im Fahrtenbuch."));
        }
    }
    FocusDate();
}

void WinFahrtenbuch::SelectTrip(const TripRecord& trip) {
    const auto found = std::find_if(list_.rows.begin(), list_.rows.end(), [&trip](const TripListRow& row) {
        return !IsGapRow(row) && row.DATUM == trip.DATUM && row.STARTKM == trip.STARTKM &&
               row.ENDKM == trip.ENDKM;
    });
    if (found == list_.rows.end()) {
        c_.tripList->SelectLastRow();
        return;
    }
    c_.tripList->SelectRow(static_cast<int>(found - list_.rows.begin()));
}

bool WinFahrtenbuch::MayDiscardEntry() {
    c_.entry.Read(entry_);
    if (IsEntryEmpty(entry_)) {
        return true;
    }
    const bool discard =
        takenOut_ ? ShowMessage(MiddleNotice("Die herausgenommene Fahrt ist nicht gespeichert.",
                                             "Beim Beenden geht sie verloren. Trotzdem beenden?", true))
                  : ShowMessage(MiddleNotice("Die Eingabefelder enthalten nicht gespeicherte Daten.",
                                             "Beim Beenden gehen sie verloren. Trotzdem beenden?", true));
    if (discard && takenOut_ && file_.Discard(takeOut_) != 0) {
        // Not recorded as deleted: the next start puts the trip back, so nothing is lost.
        takenOut_.reset();
    }
    if (discard) {
        ResetEntry(entry_, params_.CurrentVehicle);
        takenOut_.reset();
        c_.entry.Show(entry_);
        SetButtons(false, false);
    }
    return discard;
}

} // namespace kw

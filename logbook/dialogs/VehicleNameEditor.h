#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <array>

class QLineEdit;

namespace kw {

class DialogUnits;

// The one-field window in which the chosen vehicle gets its name, placed over that vehicle's button
// in the logbook window's tool bar. Tab and Enter accept the name, Esc and a close request do not.
class VehicleNameEditor final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 15;

    // vehicle: 1 to 4. name: as shown, without trailing blanks.
    VehicleNameEditor(QWidget* logbookWindow, int vehicle, const QString& name);

    // The text the field holds now.
    QString Name() const;

    // Top left corner of the editor for the vehicle, from the logbook window's top left corner and
    // the dialog units of its font: the editor covers that vehicle's tool bar button.
    static QPoint PlaceOver(QPoint logbookWindow, const DialogUnits& logbookUnits, int vehicle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
};

// Lets the user edit the name of the vehicle (1 to 4) over its button; modal on the logbook window.
// True when the name was stored into `name` (Windows-1252, blank-padded): after Tab or Enter. The
// caller refreshes the button captions and saves the parameters either way.
bool EditVehicleName(QWidget* logbookWindow, int vehicle, std::array<char, 15>& name);

} // namespace kw

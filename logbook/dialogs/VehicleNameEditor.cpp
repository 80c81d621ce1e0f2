#include "logbook/dialogs/VehicleNameEditor.h"

#include "logbook/core/FixedText.h"
#include "runtime/window/DialogUnits.h"
#include "runtime/window/KeyCodes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <string>

namespace kw {
namespace {

// Names are kept in Windows-1252: characters beyond it cannot be typed.
class Cp1252Validator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*position*/) const override {
        std::string cp1252;
        return Utf8ToCp1252(input.toStdString(), cp1252) ? Acceptable : Invalid;
    }
};

QFont WindowFont() {
    return QFont(QStringLiteral("Arial"), 10);
}

} // namespace

VehicleNameEditor::VehicleNameEditor(QWidget* logbookWindow, int vehicle, const QString& name)
    : QDialog(logbookWindow, Qt::Dialog | Qt::FramelessWindowHint), field_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("VehicleNameEditor"));
    setWindowModality(logbookWindow != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    setFont(WindowFont());
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(QSize(63, 9)));

    field_->setObjectName(QStringLiteral("name"));
    QFont fieldFont = font();
    fieldFont.setPointSize(8);
    field_->setFont(fieldFont);
    field_->setMaxLength(kMaxLength);
    field_->setValidator(new Cp1252Validator(field_));
    field_->setText(name.left(kMaxLength));
    PlaceInUnits(field_, units, 0, 0, 62, 9);
    field_->installEventFilter(this);
    setFocusProxy(field_);

    if (logbookWindow != nullptr)
        move(PlaceOver(logbookWindow->pos(), DialogUnits(logbookWindow->font()), vehicle));
}

QString VehicleNameEditor::Name() const {
    return field_->text();
}

QPoint VehicleNameEditor::PlaceOver(QPoint logbookWindow, const DialogUnits& logbookUnits, int vehicle) {
    return logbookWindow + logbookUnits.ToPixels(QPoint(-18 + 75 * vehicle, 30));
}

bool VehicleNameEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        switch (KeyCode(*static_cast<QKeyEvent*>(event))) {
        case key::Tab:
        case key::Enter:
            accept();
            return true;
        case key::Esc:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditVehicleName(QWidget* logbookWindow, int vehicle, std::array<char, 15>& name) {
    const std::string shown(TrimTrailingBlanks(std::string_view(name.data(), name.size())));
    VehicleNameEditor editor(logbookWindow, vehicle, QString::fromStdString(Cp1252ToUtf8(shown)));
    editor.show();
    editor.setFocus();
    if (editor.exec() != QDialog::Accepted)
        return false;
    return SetFixedFromUtf8(name.data(), name.size(), editor.Name().toStdString());
}

} // namespace kw

#include "logbook/window/EntryFields.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"

#include <QCompleter>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <optional>
#include <string>

namespace kw {
namespace {

constexpr int kTextLength = 60;
constexpr int kKmDigits = 6;

std::int32_t Km(const QLineEdit* field) {
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

void ReadText(const QLineEdit* field, char* target, std::size_t size) {
    // The validator lets nothing else in; should it ever, the field counts as empty rather than
    // storing a mangled text.
    if (!SetFixedFromUtf8(target, size, field->text().toStdString())) {
        SetFixed(target, size, {});
    }
}

QString ShownText(const char* field, std::size_t size) {
    return QString::fromStdString(Cp1252ToUtf8(TrimmedFixed(field, size)));
}

QCompleter* TextCompleter(QLineEdit* field) {
    auto* completer = new QCompleter(new QStringListModel(field), field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The model is ranked, most frequent first, and the list keeps that order.
    completer->setModelSorting(QCompleter::UnsortedModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    return completer;
}

void OfferTexts(const QLineEdit* field, const std::vector<std::string>& texts) {
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) {
        shown << QString::fromStdString(Cp1252ToUtf8(text));
    }
    static_cast<QStringListModel*>(field->completer()->model())->setStringList(shown);
}

QString ShownKm(std::int32_t km) {
    return km == 0 ? QString() : QString::number(km);
}

} // namespace

Cp1252Validator::Cp1252Validator(int maxLength, QObject* parent)
    : QValidator(parent), maxLength_(maxLength) {}

QValidator::State Cp1252Validator::validate(QString& input, int& /*pos*/) const {
    if (input.size() > maxLength_) {
        return Invalid;
    }
    std::string cp1252;
    return Utf8ToCp1252(input.toStdString(), cp1252) ? Acceptable : Invalid;
}

void EntryFields::SetUp() {
    date->setMaxLength(10);
    date->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,10}")), date));
    for (QLineEdit* km : {startKm, endKm}) {
        km->setMaxLength(kKmDigits);
        km->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), km));
    }
    for (QLineEdit* text : {text1, text2}) {
        text->setMaxLength(kTextLength);
        text->setValidator(new Cp1252Validator(kTextLength, text));
        text->setCompleter(TextCompleter(text));
    }
}

void EntryFields::ReadDate(TripRecord& entry) const {
    const std::optional<std::uint32_t> parsed = ParseDate(date->text().trimmed().toStdString(), listedYear);
    entry.DATUM = parsed.value_or(0);
}

void EntryFields::Read(TripRecord& entry) const {
    ReadDate(entry);
    entry.STARTKM = Km(startKm);
    entry.ENDKM = Km(endKm);
    ReadText(text1, entry.TEXT1, sizeof entry.TEXT1);
    ReadText(text2, entry.TEXT2, sizeof entry.TEXT2);
}

void EntryFields::Offer(const TripSuggestions& suggestions) const {
    OfferTexts(text1, suggestions.text1);
    OfferTexts(text2, suggestions.text2);
}

void EntryFields::HintStartKm(std::int32_t km) const {
    startKm->setPlaceholderText(ShownKm(km));
}

void EntryFields::TakeStartKmHint() const {
    if (startKm->text().isEmpty() && !startKm->placeholderText().isEmpty()) {
        startKm->setText(startKm->placeholderText());
    }
}

void EntryFields::Show(const TripRecord& entry) const {
    date->setText(QString::fromStdString(FormatDate(entry.DATUM)));
    startKm->setText(ShownKm(entry.STARTKM));
    endKm->setText(ShownKm(entry.ENDKM));
    text1->setText(ShownText(entry.TEXT1, sizeof entry.TEXT1));
    text2->setText(ShownText(entry.TEXT2, sizeof entry.TEXT2));
}

} // namespace kw

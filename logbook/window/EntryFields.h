#pragma once

#include "logbook/core/TripRecord.h"
#include "logbook/core/TripSuggestions.h"

#include <QValidator>
#include <cstdint>

class QLineEdit;

namespace kw {

// Accepts only text that Windows-1252 can hold, up to a number of characters: the record stores
// its texts in that code page, and a character it cannot hold would be lost on the way.
class Cp1252Validator final : public QValidator {
public:
    Cp1252Validator(int maxLength, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxLength_;
};

// The five entry fields of the logbook window and the EntryRecord they show.
struct EntryFields {
    QLineEdit* date = nullptr;    // dd.mm.yyyy, empty when 0
    QLineEdit* startKm = nullptr; // up to 6 digits, empty when 0
    QLineEdit* endKm = nullptr;
    QLineEdit* text1 = nullptr; // 60 characters
    QLineEdit* text2 = nullptr;
    // The year of a date typed without one ("1.2."): the year the list shows.
    int listedYear = 0;

    // Gives each field its input rules.
    void SetUp();
    // The fields' content into the record; a date that is not a calendar date counts as none.
    void Read(TripRecord& entry) const;
    void ReadDate(TripRecord& entry) const;
    void Show(const TripRecord& entry) const;
    // Completion of the two texts from the vehicle's stored ones.
    void Offer(const TripSuggestions& suggestions) const;
    // A start km as a grey hint in the empty start km field (none for 0): the end km of the trip before
    // the typed date, else the vehicle's highest. Enter or Tab take it into the field.
    void HintStartKm(std::int32_t km) const;
    // Takes the hint into the field when the field is empty.
    void TakeStartKmHint() const;
};

} // namespace kw

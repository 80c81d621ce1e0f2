// The texts of a generated trip, shared by the benchmark files: each trip a first text of its own (with
// umlauts, so that the Windows-1252 conversion has work to do), every second one a second text.
#pragma once

#include "logbook/core/FixedText.h"
#include "logbook/core/TripRecord.h"

#include <cstdio>

namespace kw::bench {

inline void SetGeneratedTexts(TripRecord& trip, int serial) {
    char text[64];
    std::snprintf(text, sizeof text,
                  "Fahrt %d nach M\xFCnchen, Kunde Stra\xDF"
                  "er",
                  serial);
    SetFixed(trip.TEXT1, text);
    if (serial % 2 == 0) {
        SetFixed(trip.TEXT2, "Besprechung und R\xFC"
                             "ckfahrt");
    }
}

} // namespace kw::bench

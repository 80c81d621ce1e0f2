/*
 * Resets a trip record: zeros everywhere, with both text fields filled with blanks.
 */
#include "logbook/core/TripRecord.h"

#include <cstring>

namespace kw {

void ClearRecord(TripRecord& record) {
    std::memset(&record, 0, sizeof record);
    std::memset(record.TEXT1, ' ', sizeof record.TEXT1);
    std::memset(record.TEXT2, ' ', sizeof record.TEXT2);
}

} // namespace kw

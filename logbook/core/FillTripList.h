#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/TripList.h"
#include "logbook/core/TripRecord.h"

#include <cstdint>

namespace kw {

class TripStore;

// Builds the year's list from trips handed in KEYDATUM order: a "- privat -" row before each trip
// that does not start where the one before ended, the sums and the shares.
class TripListBuilder {
public:
    // Empties the list (keeping its storage, as the list is rebuilt after every change).
    explicit TripListBuilder(TripList& list);
    void Add(const TripRecord& trip);
    // Sets the shares; the sums are kept up to date by Add.
    void Finish();

private:
    TripList& list_;
    std::int64_t sumPrivate_ = 0;
    std::int64_t sumBusiness_ = 0;
    std::int32_t previousEnd_ = 0;
    bool hasPrevious_ = false;
};

// Replaces the list with the trips of the vehicle dated in the year. Returns 0, or the error code of
// the trip file; the list then holds only what could be read.
int FillTripList(TripStore& file, std::int16_t vehicle, int year, TripList& list);

// The shares as the window shows them ("64,29") and as the printed logbook does ("64,29%").
std::string PercentPrivateText(const TripList& list);
std::string PercentBusinessText(const TripList& list);
std::string PercentPrivatePrinted(const TripList& list);
std::string PercentBusinessPrinted(const TripList& list);

// The notice when the trips could not be read from the trip file.
Notice ListReadNotice(int error);

} // namespace kw

#include "logbook/core/FillTripList.h"

#include "logbook/core/FileErrors.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/core/TripStore.h"

#include <cstring>
#include <limits>

namespace kw {
namespace {

constexpr char kGapText[] = "- privat -";

// The sums only overflow 32 bits on a damaged file; they then stop at the limit instead of wrapping.
std::int32_t Clamp32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::int64_t Total(const TripList& list) {
    return std::int64_t{list.SumPrivate} + std::int64_t{list.SumBusiness};
}

} // namespace

TripListBuilder::TripListBuilder(TripList& list) : list_(list) {
    list_.rows.clear();
    list_.SumPrivate = 0;
    list_.SumBusiness = 0;
    list_.PercentPrivate = 0;
    list_.PercentBusiness = 0;
}

void TripListBuilder::Add(const TripRecord& trip) {
    // Each row is made whole here and copied in once: a row the vector value-initializes is cleared
    // byte by byte first, which costs more than the copy.
    TripListRow row;
    if (hasPrevious_ && previousEnd_ != trip.STARTKM) {
        row.DATUM = 0;
        row.STARTKM = previousEnd_;
        row.ENDKM = trip.STARTKM;
        SetFixed(row.TEXT1, kGapText);
        row.KMPRIVAT = Clamp32(std::int64_t{trip.STARTKM} - previousEnd_);
        row.KMGESCHAEFT = 0;
        row.TRENNER = 0;
        std::memset(row.TEXT2, ' ', sizeof row.TEXT2);
        sumPrivate_ += row.KMPRIVAT;
        list_.SumPrivate = Clamp32(sumPrivate_);
        list_.rows.push_back(row);
    }
    row.DATUM = trip.DATUM;
    row.STARTKM = trip.STARTKM;
    row.ENDKM = trip.ENDKM;
    std::memcpy(row.TEXT1, trip.TEXT1, sizeof row.TEXT1);
    row.KMPRIVAT = 0;
    row.KMGESCHAEFT = Clamp32(std::int64_t{trip.ENDKM} - trip.STARTKM);
    row.TRENNER = 0;
    std::memcpy(row.TEXT2, trip.TEXT2, sizeof row.TEXT2);
    sumBusiness_ += row.KMGESCHAEFT;
    list_.SumBusiness = Clamp32(sumBusiness_);
    list_.rows.push_back(row);
    previousEnd_ = trip.ENDKM;
    hasPrevious_ = true;
}

void TripListBuilder::Finish() {
    const std::int64_t total = Total(list_);
    if (total == 0) {
        list_.PercentPrivate = 0;
        list_.PercentBusiness = 0;
        return;
    }
    list_.PercentPrivate = static_cast<double>(list_.SumPrivate) * 100 / static_cast<double>(total);
    list_.PercentBusiness = static_cast<double>(list_.SumBusiness) * 100 / static_cast<double>(total);
}

int FillTripList(TripStore& file, std::int16_t vehicle, int year, TripList& list) {
    TripListBuilder builder(list);
    const int error = file.ForEachTripOfYear(
        vehicle, year, [&builder](const TripRecord& trip) { builder.Add(trip); }, TripFields::Listed);
    builder.Finish();
    return error;
}

std::string PercentPrivateText(const TripList& list) {
    return FormatPercent(list.SumPrivate, Total(list));
}

std::string PercentBusinessText(const TripList& list) {
    return FormatPercent(list.SumBusiness, Total(list));
}

std::string PercentPrivatePrinted(const TripList& list) {
    return FormatPercentPrinted(list.SumPrivate, Total(list));
}

std::string PercentBusinessPrinted(const TripList& list) {
    return FormatPercentPrinted(list.SumBusiness, Total(list));
}

Notice ListReadNotice(int error) {
    return FileFailureNotice("Die Fahrten konnten nicht gelesen werden", kTripFileName, error,
                             "Die Liste zeigt nur, was bis dahin gelesen war.");
}

} // namespace kw

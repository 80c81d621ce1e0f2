#pragma once

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/TripList.h"

#include <QByteArray>
#include <QFile>
#include <string>

namespace kw::test {

inline TripListRow Row(std::uint32_t date, std::int32_t start, std::int32_t end, const char* text1,
                       std::int32_t kmPrivate, std::int32_t kmBusiness, const char* text2 = "") {
    TripListRow row{};
    row.DATUM = date;
    row.STARTKM = start;
    row.ENDKM = end;
    SetFixedFromUtf8(row.TEXT1, text1);
    SetFixedFromUtf8(row.TEXT2, text2);
    row.KMPRIVAT = kmPrivate;
    row.KMGESCHAEFT = kmBusiness;
    return row;
}

// `count` trip rows, each of 10 km; every row for which `withText2(i)` holds has a second line. The sums
// and shares follow from the rows.
template <typename F> TripList Trips(int count, F withText2) {
    TripList list;
    for (int i = 0; i < count; ++i) {
        list.rows.push_back(Row(PackDate(1 + i % 28, 1 + i / 28 % 12, 2014), 1000 + 10 * i, 1010 + 10 * i,
                                "Kundenbesuch", 0, 10, withText2(i) ? "Angebot" : ""));
        list.SumBusiness += 10;
    }
    list.PercentBusiness = count > 0 ? 100 : 0;
    return list;
}

inline int CountPdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray pdf = file.readAll();
    int count = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        if (pdf.mid(at + 11, 1) != "s") {
            ++count;
        }
    }
    return count;
}

} // namespace kw::test

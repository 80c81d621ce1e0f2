#pragma once

#include "logbook/core/TripList.h"
#include "logbook/journal/JournalProtocol.h"

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace kw {

class NoticePresenter;

// The printed logbook of one vehicle and year: asks for the printer ("Drucker auswählen"; where none is
// installed, as `printersInstalled` says, for a PDF file), produces the pages and hands them to the print
// preview, the only way to the printer; a failed print is told through `notices`. Returns after the
// preview has closed, whether it printed. With the journal, the pages carry its check value and end
// with the year's changes.
bool PrintLogbook(QWidget* parent, const TripList& list, int year, std::string_view vehicleName15,
                  bool printersInstalled, NoticePresenter& notices, const JournalPrint* journal = nullptr);

// The logbook's pages straight into a PDF file, without any window: complete, or an existing file of
// that name stays as it was. Empty when it worked, else the German message naming the file.
std::string WriteLogbookPdf(const QString& path, const TripList& list, int year,
                            std::string_view vehicleName15, const JournalPrint* journal = nullptr);

} // namespace kw

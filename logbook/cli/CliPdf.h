#pragma once

#include "logbook/core/Parameters.h"
#include "logbook/core/TripList.h"
#include "logbook/journal/JournalProtocol.h"

#include <string>

namespace kw::cli {

// Writes the printed logbook of the list as a PDF file. Empty when it worked, else the German message.
std::string WriteLogbookPdfFile(const std::string& path, const TripList& list, int year,
                                const Parameters& parameters, int vehicle,
                                const JournalPrint* journal = nullptr);

} // namespace kw::cli

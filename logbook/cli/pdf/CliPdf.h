#pragma once

#include "logbook/core/Parameters.h"
#include "logbook/core/ProgramPaths.h"
#include "logbook/core/TripList.h"
#include "logbook/journal/JournalProtocol.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kw::os {
class Os;
}

namespace kw::cli {

struct Arguments;

// Writes the printed logbook of the list as a PDF file. Empty when it worked, else the German message.
std::string WriteLogbookPdfFile(const std::string& path, const TripList& list, int year,
                                const Parameters& parameters, int vehicle,
                                const JournalPrint* journal = nullptr);

// pdf in this process: the year's list and its journal printed into the file; a chain that does not
// hold is said on err and ends with kExitRefused once the PDF is written.
int RunPdfCommand(const Arguments& arguments, const ProgramPaths& paths, std::ostream& err);

// Every command of kilometerwart-cli, pdf among them, in this process.
int RunCliWithPdf(const std::vector<std::string>& args, os::Os& os, std::ostream& out, std::ostream& err);

} // namespace kw::cli

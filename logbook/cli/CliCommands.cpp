#include "logbook/cli/CliCommands.h"

#include "logbook/cli/CliArguments.h"
#include "logbook/cli/CliJournal.h"
#include "logbook/cli/CliTripFile.h"
#include "logbook/cli/CliYearList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/core/Parameters.h"
#include "logbook/core/ProgramPaths.h"
#include "logbook/exchange/CsvTripListExport.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/TripFile.h"
#include "runtime/os/Os.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace kw::cli {
namespace {

ProgramPaths PathsFor(const Arguments& arguments, os::Os& os) {
    if (!arguments.dataFolder) {
        return MakeProgramPaths(FindDataFolder(os, IsPortable(os.CommandLine())));
    }
    std::string folder = *arguments.dataFolder;
    if (folder.back() != os.Separator() && folder.back() != '/') {
        folder += os.Separator();
    }
    return MakeProgramPaths(folder);
}

int Fail(std::ostream& err, const std::string& message) {
    err << message << '\n';
    return kExitFailed;
}

// verify and journal: they read the file as it is.
int RunOnJournal(const Arguments& arguments, const ProgramPaths& paths, std::ostream& out,
                 std::ostream& err) {
    TripFile file;
    if (std::string error = OpenTripFileForReading(file, paths); !error.empty()) {
        return Fail(err, error);
    }
    return arguments.command == Command::Verify ? RunVerify(arguments, file, out, err)
                                                : RunJournal(arguments, file, out, err);
}

int RunList(const Arguments& arguments, const ProgramPaths& paths, std::ostream& out, std::ostream& err) {
    TripList list;
    if (const int code = ReadYearList(arguments, paths, list, err); code != kExitDone) {
        return code;
    }
    out << TripListCsv(list, "\n") << std::flush;
    return out ? kExitDone : kExitFailed;
}

int RunAdd(const Arguments& arguments, const ProgramPaths& paths, std::ostream& err) {
    TripFile file;
    if (std::string error = OpenTripFileForWriting(file, paths.tripFileName); !error.empty()) {
        return Fail(err, error);
    }
    const AddTripResult result =
        AddTrip(file, static_cast<std::int16_t>(arguments.vehicle),
                {arguments.date, arguments.start, arguments.end, arguments.text1, arguments.text2});
    if (!result.error.empty()) {
        return Fail(err, result.error);
    }
    if (!result.stored) {
        err << result.refusal << '\n';
        return kExitRefused;
    }
    return kExitDone;
}

int RunImport(const Arguments& arguments, const ProgramPaths& paths, std::ostream& out, std::ostream& err) {
    TripFile file;
    if (std::string error = OpenTripFileForWriting(file, paths.tripFileName); !error.empty()) {
        return Fail(err, error);
    }
    const TripImportResult result =
        ImportTripsFromFile(file, static_cast<std::int16_t>(arguments.vehicle), arguments.file);
    if (!result.error.empty()) {
        return Fail(err, result.error);
    }
    for (const TripRefusal& refusal : result.refusals) {
        err << RefusalLine(refusal) << '\n';
    }
    const auto refused = static_cast<std::int64_t>(result.refusals.size());
    out << FormatWhole(result.stored) << (result.stored == 1 ? " Fahrt" : " Fahrten") << " gespeichert, "
        << FormatWhole(refused) << (refused == 1 ? " Zeile" : " Zeilen") << " abgewiesen.\n";
    return refused == 0 ? kExitDone : kExitRefused;
}

int RunVehicles(const ProgramPaths& paths, std::ostream& out, std::ostream& err) {
    Parameters parameters;
    if (std::string error = ReadParametersOnly(paths.parameterFileName, parameters); !error.empty()) {
        return Fail(err, error);
    }
    std::error_code ignored;
    if (!std::filesystem::exists(paths.tripFileName, ignored) &&
        !std::filesystem::exists(paths.parameterFileName, ignored)) {
        err << NoLogbookLine(paths) << '\n';
    }
    for (int n = 1; n <= 4; ++n) {
        const auto& name = parameters.VehicleName[static_cast<std::size_t>(n - 1)];
        const std::string_view trimmed = TrimTrailingBlanks({name.data(), name.size()});
        // As the vehicle buttons of the logbook window name them.
        out << n << (trimmed.empty() ? ". Auto" : " - " + Cp1252ToUtf8(trimmed)) << '\n';
    }
    out << std::flush;
    return out ? kExitDone : kExitFailed;
}

} // namespace

int RunCli(const std::vector<std::string>& args, os::Os& os, std::ostream& out, std::ostream& err,
           const PdfCommand& pdf) {
    const ParseResult parsed = ParseArguments(args);
    const Arguments& arguments = parsed.arguments;
    if (!parsed.error.empty()) {
        const std::string_view command = CommandName(arguments.command);
        err << parsed.error << "\nHilfe: kilometerwart-cli " << command << (command.empty() ? "" : " ")
            << "--help\n";
        return kExitFailed;
    }
    if (arguments.help) {
        out << HelpText(arguments.command);
        return kExitDone;
    }
    const ProgramPaths paths = PathsFor(arguments, os);
    switch (arguments.command) {
    case Command::List:
        return RunList(arguments, paths, out, err);
    case Command::Add:
        return RunAdd(arguments, paths, err);
    case Command::Import:
        return RunImport(arguments, paths, out, err);
    case Command::Pdf:
        return pdf(arguments, paths, err);
    case Command::Vehicles:
        return RunVehicles(paths, out, err);
    case Command::Verify:
    case Command::Journal:
        return RunOnJournal(arguments, paths, out, err);
    case Command::None:
        break;
    }
    return kExitFailed;
}

} // namespace kw::cli

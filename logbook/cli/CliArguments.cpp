#include "logbook/cli/CliArguments.h"

#include "logbook/exchange/CsvTripRows.h"
#include "logbook/journal/JournalChain.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace kw::cli {
namespace {

struct CommandInfo {
    Command command;
    std::string_view name;
    std::vector<std::string_view> required; // options that must be given
    std::vector<std::string_view> optional;
    std::string_view positional; // name of the one positional argument, empty when none
};

const std::array<CommandInfo, 7>& Commands() {
    static const std::array<CommandInfo, 7> commands = {{
        {Command::List, "list", {"--vehicle", "--year"}, {}, {}},
        {Command::Add, "add", {"--vehicle", "--date", "--start", "--end", "--text1"}, {"--text2"}, {}},
        {Command::Import, "import", {"--vehicle"}, {}, "DATEI"},
        {Command::Pdf, "pdf", {"--vehicle", "--year"}, {}, "AUSGABE.pdf"},
        {Command::Vehicles, "vehicles", {}, {}, {}},
        {Command::Verify, "verify", {}, {"--pruefwert"}, {}},
        {Command::Journal, "journal", {}, {"--vehicle", "--year"}, {}},
    }};
    return commands;
}

const CommandInfo* FindCommand(std::string_view name) {
    for (const CommandInfo& info : Commands()) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

const CommandInfo& InfoOf(Command command) {
    return *std::find_if(Commands().begin(), Commands().end(),
                         [command](const CommandInfo& info) { return info.command == command; });
}

bool Knows(const std::vector<std::string_view>& options, std::string_view option) {
    return std::find(options.begin(), options.end(), option) != options.end();
}

bool ParseNumber(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= low && value <= high;
}

std::string Quoted(std::string_view text) {
    return QuotedValue(text);
}

std::string StoreOption(Arguments& a, std::string_view option, const std::string& value) {
    if (option == "--vehicle") {
        if (!ParseNumber(value, 1, 4, a.vehicle)) {
            return "Das Fahrzeug muss 1, 2, 3 oder 4 sein, nicht " + Quoted(value) + ".";
        }
    } else if (option == "--year") {
        if (!ParseNumber(value, 1980, 2999, a.year)) {
            return "Das Jahr muss zwischen 1980 und 2999 liegen, nicht " + Quoted(value) + ".";
        }
    } else if (option == "--pruefwert") {
        const std::optional<std::string> digits = ParseCheckValue(value);
        if (!digits) {
            return "Der Prüfwert muss die Form XXXX-XXXX-XXXX-XXXX haben, nicht " + Quoted(value) + ".";
        }
        a.checkValue = *digits;
    } else if (option == "--date") {
        a.date = value;
    } else if (option == "--start") {
        a.start = value;
    } else if (option == "--end") {
        a.end = value;
    } else if (option == "--text1") {
        a.text1 = value;
    } else if (option == "--text2") {
        a.text2 = value;
    }
    return {};
}

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

ParseResult ParseStrictly(const std::vector<std::string>& args) {
    ParseResult result;
    Arguments& a = result.arguments;
    const CommandInfo* info = nullptr;
    std::vector<std::string> seen;
    std::vector<std::string> positionals;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            if (info == nullptr) {
                info = FindCommand(arg);
                if (info == nullptr) {
                    result.error = "Unbekannter Befehl " + Quoted(arg) + ".";
                    return result;
                }
                a.command = info->command;
            } else {
                positionals.push_back(arg);
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            a.help = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        const bool known =
            option == "--data-folder" ||
            (info != nullptr && (Knows(info->required, option) || Knows(info->optional, option)));
        if (!known) {
            result.error = info == nullptr
                               ? "Unbekannte Option " + Quoted(option) + "."
                               : "Unbekannte Option " + Quoted(option) + " für " + Quoted(info->name) + ".";
            return result;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            result.error = "Die Option " + Quoted(option) + " verlangt einen Wert.";
            return result;
        }
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
            result.error = "Die Option " + Quoted(option) + " ist mehrfach angegeben.";
            return result;
        }
        seen.push_back(option);
        if (option == "--data-folder") {
            if (value.empty()) {
                result.error = "Die Option \"--data-folder\" verlangt einen Ordner.";
                return result;
            }
            a.dataFolder = value;
        } else if (std::string error = StoreOption(a, option, value); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
    }

    if (a.help) {
        return result;
    }
    if (info == nullptr) {
        result.error = "Es fehlt ein Befehl.";
        return result;
    }
    for (const std::string_view option : info->required) {
        if (std::find(seen.begin(), seen.end(), option) == seen.end()) {
            result.error = "Die Option " + Quoted(option) + " fehlt.";
            return result;
        }
    }
    const std::size_t wanted = info->positional.empty() ? 0 : 1;
    if (positionals.size() < wanted) {
        result.error = "Es fehlt " + std::string(info->positional) + ".";
    } else if (positionals.size() > wanted) {
        result.error = "Überzähliges Argument " + Quoted(positionals[wanted]) + ".";
    } else if (wanted == 1) {
        a.file = positionals.front();
    }
    return result;
}

} // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
    ParseResult result = ParseStrictly(args);
    // Whoever asks for help gets it, for the command named so far, even on a line that is wrong otherwise.
    if (!result.error.empty() && AsksForHelp(args)) {
        result.error.clear();
        result.arguments.help = true;
    }
    return result;
}

std::string_view CommandName(Command command) {
    return command == Command::None ? std::string_view{} : InfoOf(command).name;
}

std::string HelpText(Command command) {
    static constexpr std::string_view kCommon =
        "\nAllgemeine Optionen:\n"
        "  --data-folder ORDNER  Datenordner mit Kilometerwart.dat und Para.dat; ohne diese Option\n"
        "                        der Datenordner von Kilometerwart (Registrierung oder portabler Modus)\n"
        "  --help                diese Hilfe\n";
    std::string text;
    switch (command) {
    case Command::None:
        text = "Aufruf: kilometerwart-cli [--data-folder ORDNER] BEFEHL [OPTIONEN]\n"
               "\n"
               "Befehle:\n"
               "  list      die Fahrtenliste eines Jahres als CSV auf die Standardausgabe\n"
               "  add       eine Fahrt eintragen\n"
               "  import    die Fahrten einer CSV-Datei eintragen\n"
               "  pdf       das Fahrtenbuch eines Jahres als PDF-Datei speichern\n"
               "  vehicles  die vier Fahrzeugnamen, nummeriert\n"
               "  verify    das Änderungsprotokoll prüfen\n"
               "  journal   das Änderungsprotokoll als CSV auf die Standardausgabe\n"
               "\n"
               "Hilfe zu einem Befehl: kilometerwart-cli BEFEHL --help\n"
               "\n"
               "Rückgabewert: 0 alles gespeichert oder geschrieben, 1 eine Fahrt abgewiesen (verify und\n"
               "pdf: das Fahrtenbuch wurde verändert), 2 falsche Argumente oder eine Datei, die nicht\n"
               "gelesen oder geschrieben werden kann.\n";
        break;
    case Command::List:
        text = "Aufruf: kilometerwart-cli list --vehicle N --year JJJJ\n"
               "\n"
               "Schreibt die Fahrtenliste des Fahrzeugs N (1 bis 4) im Jahr JJJJ als CSV auf die\n"
               "Standardausgabe: Datum;Start;Ende;Text;privat;Geschäft;Text2, dann Summe und Anteil.\n"
               "Ein Text, den eine Tabellenkalkulation für eine Formel hielte (am Anfang =, +, -, @),\n"
               "steht mit einem Apostroph davor; der Import liest ihn ohne diesen zurück.\n";
        break;
    case Command::Add:
        text = "Aufruf: kilometerwart-cli add --vehicle N --date TT.MM.JJJJ --start KM --end KM\n"
               "                              --text1 TEXT [--text2 TEXT]\n"
               "\n"
               "Trägt eine Fahrt des Fahrzeugs N (1 bis 4) ein, nach denselben Regeln wie das\n"
               "Fahrtenbuch. Eine abgewiesene Fahrt wird mit dem Grund auf der Fehlerausgabe gemeldet.\n";
        break;
    case Command::Import:
        text = "Aufruf: kilometerwart-cli import --vehicle N DATEI\n"
               "\n"
               "Trägt jede Zeile der CSV-Datei als Fahrt des Fahrzeugs N (1 bis 4) ein, nach denselben\n"
               "Regeln wie das Fahrtenbuch. Kopfzeile: Datum;Start-km;End-km;Text1;Text2\n"
               "Trennzeichen Semikolon, Datum TT.MM.JJJJ, UTF-8 oder Windows-1252.\n"
               "Jede abgewiesene Zeile wird als \"Zeile N: Grund\" auf der Fehlerausgabe gemeldet;\n"
               "die übrigen Fahrten werden gemeinsam gespeichert.\n";
        break;
    case Command::Pdf:
        text = "Aufruf: kilometerwart-cli pdf --vehicle N --year JJJJ AUSGABE.pdf\n"
               "\n"
               "Speichert das gedruckte Fahrtenbuch des Fahrzeugs N (1 bis 4) im Jahr JJJJ als PDF.\n"
               "Vorher wird geprüft wie mit verify: nur wenn die Prüfkette hält, trägt jede Seite den\n"
               "Prüfwert. Sonst steht dort \"Prüfkette verletzt\", der Grund wird auf der Fehlerausgabe\n"
               "gemeldet, das PDF trotzdem geschrieben und der Rückgabewert ist 1.\n";
        break;
    case Command::Vehicles:
        text = "Aufruf: kilometerwart-cli vehicles\n"
               "\n"
               "Zeigt die vier Fahrzeuge, eine Zeile je Fahrzeug, wie die Fahrzeugknöpfe sie nennen:\n"
               "\"1 - Name\", oder \"1. Auto\" für ein Fahrzeug ohne Namen.\n";
        break;
    case Command::Verify:
        text = "Aufruf: kilometerwart-cli verify [--pruefwert XXXX-XXXX-XXXX-XXXX]\n"
               "\n"
               "Rechnet die Prüfkette des Änderungsprotokolls nach, spielt das Protokoll ab und vergleicht\n"
               "das Ergebnis mit den gespeicherten Fahrten. Rückgabewert 0 mit der Zeile\n"
               "\"Fahrtenbuch unverändert: N Einträge, Prüfwert XXXX-XXXX-XXXX-XXXX, Protokoll seit\n"
               "TT.MM.JJJJ\" (Einträge \"Bestand\" werden extra gezählt), sonst 1 mit dem ersten\n"
               "verletzten Eintrag, einem rückwärts laufenden Zeitpunkt, einer Zahl, die keine ganze\n"
               "Zahl ist, oder der ersten abweichenden Fahrt.\n"
               "Mit --pruefwert wird zusätzlich bestätigt, dass ein gedruckter Prüfwert zur Kette gehört.\n"
               "\n"
               "Nur ein früher gedruckter oder notierter Prüfwert deckt auf: einen angehängten Eintrag mit\n"
               "neu berechneter Kette, entfernte neueste Einträge (auch ein einzelnes neuestes\n"
               "\"gelöscht\", das die gelöschte Fahrt beim nächsten Start zurückbringt) und eine entfernte\n"
               "Tabelle PROTOKOLL mit zurückgesetzter Version, nach der der nächste Start ein neues\n"
               "Protokoll aus \"Bestand\"-Einträgen anlegt. Darum: Prüfwert aufheben und später mit\n"
               "--pruefwert bestätigen lassen.\n";
        break;
    case Command::Journal:
        text = "Aufruf: kilometerwart-cli journal [--vehicle N] [--year JJJJ]\n"
               "\n"
               "Schreibt das Änderungsprotokoll als CSV auf die Standardausgabe, auf Wunsch nur die\n"
               "Einträge des Fahrzeugs N und der Fahrten im Jahr JJJJ:\n"
               "Nr;Zeitpunkt;Art;Bezug;Fahrzeug;Datum;Start-km;End-km;Text1;Text2;Kette\n";
        break;
    }
    return text + std::string(kCommon);
}

} // namespace kw::cli

// What a Linux installation gets: the installed tree, its metadata checked by the tools of the desktop, and
// the manual page and the bash completion held to the help of kilometerwart-cli.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

struct ShellResult {
    int exitCode = -1;
    std::string output; // standard output and standard error
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

ShellResult RunShell(const std::string& command) {
    ShellResult run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool OnPath(const std::string& tool) {
    return RunShell("command -v " + Quoted(tool) + " >/dev/null").exitCode == 0;
}

Names Matches(const std::string& text, const std::regex& pattern, int group = 0) {
    Names found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        found.insert((*it)[group].str());
    }
    return found;
}

Names LongOptions(const std::string& text) {
    static const std::regex option(R"(--[a-z][a-z0-9-]*)");
    return Matches(text, option);
}

// The help of kilometerwart-cli: its commands, exit codes, and the options each command's help names.
struct Help {
    std::string overview;
    Names commands;
    Names exitCodes;
    std::map<std::string, Names> options; // "" is the program without a command
};

Help ReadHelp() {
    Help help;
    const std::string cli = Quoted(KW_CLI_PROGRAM);
    help.overview = RunShell(cli + " --help").output;
    const std::size_t list = help.overview.find("Befehle:\n");
    const std::size_t listEnd = help.overview.find("\n\n", list);
    static const std::regex command(R"(\n  ([a-z]+) )");
    help.commands = Matches(help.overview.substr(list, listEnd - list), command, 1);
    const std::size_t codes = help.overview.find("Rückgabewert:");
    static const std::regex code(R"([:,] ([0-9]) )");
    help.exitCodes = Matches(help.overview.substr(codes, help.overview.find("\n\n", codes) - codes), code, 1);
    help.options[""] = LongOptions(help.overview);
    for (const std::string& name : help.commands) {
        help.options[name] = LongOptions(RunShell(cli + " " + name + " --help").output);
    }
    return help;
}

// The manual page source, its escapes undone, cut into its sections (.SH) and subsections (.SS).
struct ManPage {
    std::map<std::string, std::string> sections;
    std::map<std::string, std::string> subsections;
    std::vector<std::string> subsectionOrder;
};

std::string Unescaped(std::string text) {
    static const std::vector<std::pair<std::regex, std::string>> escapes = {
        {std::regex(R"(\\f[BIRP])"), ""}, {std::regex(R"(\\-)"), "-"},  {std::regex(R"(\\\(dq)"), "\""},
        {std::regex(R"(\\~)"), " "},      {std::regex(R"(\\e)"), "\\"}, {std::regex(R"(\\&)"), ""},
    };
    for (const auto& [pattern, replacement] : escapes) {
        text = std::regex_replace(text, pattern, replacement);
    }
    return text;
}

ManPage ReadManPage(const fs::path& path) {
    ManPage page;
    std::istringstream lines(ReadFile(path));
    std::string line, section, subsection;
    while (std::getline(lines, line)) {
        if (line.starts_with(".\\\"")) {
            continue;
        }
        line = Unescaped(line);
        if (line.starts_with(".SH ")) {
            section = line.substr(4);
            if (section.size() > 1 && section.front() == '"') {
                section = section.substr(1, section.size() - 2);
            }
            subsection.clear();
            continue;
        }
        if (line.starts_with(".SS ")) {
            subsection = line.substr(4);
            page.subsectionOrder.push_back(subsection);
            continue;
        }
        page.sections[section] += line + '\n';
        if (!subsection.empty()) {
            page.subsections[subsection] += line + '\n';
        }
    }
    return page;
}

// The command lines of the examples, continuation lines joined.
std::vector<std::string> ExampleLines(const std::string& examples) {
    std::vector<std::string> commands;
    std::istringstream lines(examples);
    std::string line;
    bool continued = false;
    while (std::getline(lines, line)) {
        const bool continues = !line.empty() && line.back() == '\\';
        if (continues) {
            line.pop_back();
        }
        if (continued) {
            commands.back() += ' ' + line;
        } else if (line.starts_with("kilometerwart-cli ")) {
            commands.push_back(line);
        }
        continued = continues && (continued || line.starts_with("kilometerwart-cli "));
    }
    return commands;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

Names Lines(const std::string& text) {
    Names lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.insert(line);
        }
    }
    return lines;
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "kw-packaging-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const fs::path kPackaging = KW_PACKAGING_DIR;
const fs::path kPackagingBuild = KW_PACKAGING_BUILD_DIR;
const std::string kAppId = KW_APP_ID;

// cmake --install into destination with the prefix of a package; empty on success, else what it said.
std::string InstallInto(const fs::path& destination) {
    const ShellResult install = RunShell("DESTDIR=" + Quoted(destination.string()) + " " + Quoted(KW_CMAKE) +
                                         " --install " + Quoted(KW_BUILD_DIR) + " --prefix /usr");
    return install.exitCode == 0 ? std::string()
                                 : install.output + "(exit " + std::to_string(install.exitCode) + ")";
}

Names FilesBelow(const fs::path& folder) {
    Names files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files.insert("/" + entry.path().lexically_relative(folder).string());
        }
    }
    return files;
}

TEST(InstalledTree, HoldsTheListedFilesWithTheirModes) {
    TemporaryFolder destination;
    ASSERT_FALSE(destination.Path().empty());
    ASSERT_EQ(InstallInto(destination.Path()), "");
    const Names installed = FilesBelow(destination.Path());
    EXPECT_EQ(installed, Lines(ReadFile(kPackaging / "install-tree.txt")));

    for (const std::string& file : installed) {
        const fs::path path = destination.Path() / file.substr(1);
        SCOPED_TRACE(file);
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        ASSERT_TRUE(S_ISREG(status.st_mode));
        const bool program = file.starts_with("/usr/bin/");
        EXPECT_EQ(status.st_mode & 0777, program ? 0755U : 0644U);
        if (file.ends_with(".gz")) {
            // gzip -n: no file name (flag 0x08) and no time stamp, so that builds repeat byte for byte.
            const std::string bytes = ReadFile(path);
            ASSERT_GE(bytes.size(), 10U);
            EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
            EXPECT_EQ(bytes[3] & 0x08, 0);
            EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
            EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 2U) << "gzip -9";
        }
    }
    if (OnPath("appstreamcli")) {
        // The metadata, the menu entry and the icon as a software centre finds them together.
        const ShellResult tree = RunShell("appstreamcli validate-tree --no-net --strict " +
                                          Quoted((destination.Path() / "usr").string()));
        EXPECT_EQ(tree.exitCode, 0) << tree.output;
    }
}

TEST(InstalledTree, ProgramKeepsItsDataInTheUsersFolders) {
    TemporaryFolder destination, home;
    ASSERT_FALSE(destination.Path().empty());
    ASSERT_FALSE(home.Path().empty());
    ASSERT_EQ(InstallInto(destination.Path()), "");
    const Names installed = FilesBelow(destination.Path());
    const fs::path shared = home.Path() / "gemeinsam";
    {
        std::ofstream hive(home.Path() / "hive.txt");
        hive
            << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
            << "\"Common AppData\"=\"" << shared.string() << "\"\n";
    }
    struct Case {
        std::string environment;
        fs::path dataFolder;
    };
    const Case cases[] = {
        {"", home.Path() / ".local/share/Nordak/Kilometerwart"},
        {"XDG_DATA_HOME=" + Quoted((home.Path() / "daten").string()),
         home.Path() / "daten/Nordak/Kilometerwart"},
        {"KILOMETERWART_HIVE=" + Quoted((home.Path() / "hive.txt").string()),
         shared / "Nordak/Kilometerwart"},
    };
    int kilometres = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFolder.string());
        fs::create_directories(c.dataFolder);
        const std::string start = std::to_string(kilometres += 100);
        const ShellResult add =
            RunShell("cd " + Quoted(home.Path().string()) +
                     " && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u KILOMETERWART_HIVE HOME=" +
                     Quoted(home.Path().string()) + " " + c.environment + " " +
                     Quoted((destination.Path() / "usr/bin/kilometerwart-cli").string()) +
                     " add --vehicle 1 --date 02.01.2026 --start " + start + " --end " +
                     std::to_string(kilometres + 50) + " --text1 Kundenbesuch");
        EXPECT_EQ(add.exitCode, 0) << add.output;
        EXPECT_TRUE(fs::exists(c.dataFolder / "Kilometerwart.dat"));
    }
    EXPECT_EQ(FilesBelow(destination.Path()), installed);
}

TEST(DesktopMetadata, PassesTheValidatorsOfTheDesktop) {
    struct Case {
        std::string tool;
        std::string arguments;
        fs::path file;
    };
    const Case cases[] = {
        {"desktop-file-validate", "", kPackaging / "linux" / (kAppId + ".desktop")},
        {"appstreamcli", "validate --no-net --strict", kPackagingBuild / (kAppId + ".metainfo.xml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        if (!OnPath(c.tool)) {
            GTEST_SKIP() << c.tool << " is not installed (scripts/deps.sh installs it)";
        }
        const ShellResult run = RunShell(c.tool + " " + c.arguments + " " + Quoted(c.file.string()));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        if (c.tool == "desktop-file-validate") {
            EXPECT_EQ(run.output, "") << "hints and warnings count too";
        }
    }
}

TEST(DesktopMetadata, NewestReleaseIsTheProjectVersion) {
    struct Case {
        fs::path file;
        std::regex version;
    };
    const Case cases[] = {
        {kPackaging / "linux" / (kAppId + ".metainfo.xml.in"),
         std::regex(R"re(<release version="([^"]+)")re")},
        {kPackaging / "debian" / "changelog", std::regex(R"re(^kilometerwart \(([^)]+)\))re")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string text = ReadFile(c.file);
        std::smatch first;
        ASSERT_TRUE(std::regex_search(text, first, c.version));
        EXPECT_EQ(first[1].str(), KW_PROJECT_VERSION);
    }
}

class CliDocumentation : public testing::Test {
protected:
    static void SetUpTestSuite() {
        help_ = new Help(ReadHelp());
        manPage_ = new ManPage(ReadManPage(kPackaging / "linux" / "kilometerwart-cli.1"));
    }
    static void TearDownTestSuite() {
        delete help_;
        delete manPage_;
    }
    static const Help& HelpText() { return *help_; }
    static const ManPage& Page() { return *manPage_; }

private:
    static inline Help* help_ = nullptr;
    static inline ManPage* manPage_ = nullptr;
};

TEST_F(CliDocumentation, HelpNamesCommandsOptionsAndExitCodes) {
    // Without these the comparisons below would agree on nothing.
    EXPECT_EQ(HelpText().commands.size(), 7U) << HelpText().overview;
    EXPECT_EQ(HelpText().exitCodes, (Names{"0", "1", "2"})) << HelpText().overview;
    EXPECT_EQ(HelpText().options.at("list"), (Names{"--vehicle", "--year", "--data-folder", "--help"}));
}

TEST_F(CliDocumentation, ManPageDescribesEachCommandWithTheOptionsOfItsHelp) {
    const Names common = HelpText().options.at("");
    EXPECT_EQ(Names(Page().subsectionOrder.begin(), Page().subsectionOrder.end()), HelpText().commands);
    Names everyOption = common;
    for (const std::string& command : HelpText().commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Page().subsections.contains(command));
        Names documented = LongOptions(Page().subsections.at(command));
        documented.insert(common.begin(), common.end());
        EXPECT_EQ(documented, HelpText().options.at(command));
        everyOption.insert(documented.begin(), documented.end());
    }
    ASSERT_TRUE(Page().sections.contains("OPTIONEN"));
    static const std::regex term(R"(\.TP\n\.B[IR]? (--[a-z][a-z0-9-]*))");
    EXPECT_EQ(Matches(Page().sections.at("OPTIONEN"), term, 1), everyOption);
    EXPECT_EQ(LongOptions(Page().sections.at("ÜBERSICHT")), common);
}

TEST_F(CliDocumentation, ManPageNamesTheExitCodesOfTheHelp) {
    ASSERT_TRUE(Page().sections.contains("RÜCKGABEWERT"));
    static const std::regex code(R"(\.TP\n\.B ([0-9]+)\n)");
    EXPECT_EQ(Matches(Page().sections.at("RÜCKGABEWERT"), code, 1), HelpText().exitCodes);
}

TEST_F(CliDocumentation, ManPageHasAnExampleOfEveryCommandWithItsOptions) {
    ASSERT_TRUE(Page().sections.contains("BEISPIELE"));
    Names exemplified;
    for (const std::string& example : ExampleLines(Page().sections.at("BEISPIELE"))) {
        SCOPED_TRACE(example);
        std::string command;
        for (const std::string& word : Words(example)) {
            if (HelpText().commands.contains(word)) {
                command = word;
                break;
            }
        }
        ASSERT_FALSE(command.empty());
        exemplified.insert(command);
        for (const std::string& option : LongOptions(example)) {
            EXPECT_TRUE(HelpText().options.at(command).contains(option)) << option;
        }
    }
    EXPECT_EQ(exemplified, HelpText().commands);
}

// What the completion offers for the words typed so far (the last one being completed).
Names Completions(const std::vector<std::string>& words) {
    std::string array;
    for (const std::string& word : words) {
        array += ' ' + Quoted(word);
    }
    const std::string script =
        ". " + Quoted((kPackaging / "linux" / "kilometerwart-cli.bash-completion").string()) +
        "; COMP_WORDS=(kilometerwart-cli" + array + "); COMP_CWORD=" + std::to_string(words.size()) +
        "; _kilometerwart_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const ShellResult run = RunShell("bash --norc --noprofile -c " + Quoted(script));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return Lines(run.output);
}

TEST_F(CliDocumentation, BashCompletionOffersTheCommandsAndOptionsOfTheHelp) {
    EXPECT_EQ(Completions({""}), HelpText().commands);
    EXPECT_EQ(Completions({"--"}), HelpText().options.at(""));
    EXPECT_EQ(Completions({"--data-folder", "/tmp", ""}), HelpText().commands);
    for (const std::string& command : HelpText().commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Completions({command, "--"}), HelpText().options.at(command));
    }
    EXPECT_EQ(Completions({"list", "--vehicle", ""}), (Names{"1", "2", "3", "4"}));
    EXPECT_EQ(Completions({"list", "--vehicle", "=", ""}), (Names{"1", "2", "3", "4"}));
    Names leftAfterVehicle = HelpText().options.at("list");
    leftAfterVehicle.erase("--vehicle");
    EXPECT_EQ(Completions({"list", "--vehicle=2", "--"}), leftAfterVehicle);
}

} // namespace

// kilometerwart-cli without Qt, and its pdf command handed over to Kilometerwart beside it.
#include "logbook/cli/posix/CliHandOver.h"

#include "logbook/cli/tests/CliFixture.h"

#include <cstdlib>
#include <fstream>
#include <openssl/opensslv.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kw::cli {
namespace {

namespace fs = std::filesystem;
using test::CliProgram;
using test::kProgram;
using test::RunProgram;

constexpr char kWindowProgram[] = KW_WINDOW_PROGRAM;
constexpr char kHandOverVariable[] = "KILOMETERWART_CLI_PDF";

// Qt alone costs every call of the program more start-up than a whole sqlite3 shell takes; libcrypto is
// loaded only by the commands that compute a digest.
TEST_F(CliProgram, ProgramNeedsNoQtLibraryAndNoLibcrypto) {
    const test::Outcome needed = RunProgram("/usr/bin/readelf", {"-d", kProgram}, folder_.string());
    ASSERT_EQ(needed.exitCode, 0) << needed.err;
    ASSERT_NE(needed.out.find("(NEEDED)"), std::string::npos) << needed.out;
    EXPECT_EQ(needed.out.find("libQt"), std::string::npos) << needed.out;
    EXPECT_EQ(needed.out.find("libcrypto"), std::string::npos) << needed.out;
}

// libcrypto is loaded with the first digest: where it cannot be, a command that needs one stores
// nothing and verify says why, instead of the program not starting at all.
TEST_F(CliProgram, WithoutLoadableLibcryptoNothingIsStoredAndVerifySaysWhy) {
    const std::vector<std::string> hamburg = {"add", "--vehicle", "1",   "--date",  "02.01.2014", "--start",
                                              "100", "--end",     "120", "--text1", "Hamburg"};
    ASSERT_EQ(Cli(hamburg).exitCode, 0);
    const fs::path broken = folder_ / "kaputt";
    fs::create_directory(broken);
    std::ofstream(broken / ("libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR))) << "keine Bibliothek";
    ::setenv("LD_LIBRARY_PATH", broken.c_str(), 1);
    const test::Outcome add = Cli({"add", "--vehicle", "1", "--date", "03.01.2014", "--start", "120", "--end",
                                   "130", "--text1", "Bremen"});
    const test::Outcome verify = Cli({"verify"});
    ::unsetenv("LD_LIBRARY_PATH");
    EXPECT_NE(add.exitCode, 0);
    EXPECT_NE(verify.exitCode, 0);
    EXPECT_NE((verify.out + verify.err).find("libcrypto (OpenSSL) fehlt"), std::string::npos)
        << verify.out << verify.err;
    const test::Outcome list = Cli({"list", "--vehicle", "1", "--year", "2014"});
    EXPECT_NE(list.out.find("Hamburg"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("Bremen"), std::string::npos) << list.out;
    EXPECT_EQ(Cli({"verify"}).exitCode, 0);
}

// A copy of the program (or a link to it) in a folder of its own, and what lies beside it there.
class HandOver : public CliProgram {
protected:
    void SetUp() override {
        CliProgram::SetUp();
        ASSERT_EQ(Cli({"add", "--vehicle", "1", "--date", "02.01.2014", "--start", "100", "--end", "120",
                       "--text1", "Hamburg"})
                      .exitCode,
                  0);
        fs::create_directory(folder_ / "programm");
        pdf_ = (folder_ / "fahrtenbuch.pdf").string();
    }
    test::Outcome Pdf(const fs::path& program) const {
        return RunProgram(program.string(),
                          {"--data-folder", data_, "pdf", "--vehicle", "1", "--year", "2014", pdf_},
                          folder_.string());
    }
    fs::path Beside(const char* name) const { return folder_ / "programm" / name; }

    std::string pdf_;
};

TEST_F(HandOver, ThroughALinkFindsKilometerwartBesideTheProgramItself) {
    fs::create_symlink(kProgram, Beside("kilometerwart-cli"));
    const test::Outcome outcome = Pdf(Beside("kilometerwart-cli"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_GT(fs::file_size(pdf_), 0u);
}

TEST_F(HandOver, WithoutARunnableKilometerwartBesideItWritesNothingAndSaysWhatIsMissing) {
    const fs::path cli = Beside("kilometerwart-cli");
    const fs::path window = Beside("Kilometerwart");
    fs::copy_file(kProgram, cli);
    const struct Case {
        const char* what;
        void (*place)(const fs::path& window);
    } cases[] = {
        {"missing", [](const fs::path&) {}},
        {"not executable",
         [](const fs::path& window) {
             fs::copy_file(kWindowProgram, window);
             fs::permissions(window, fs::perms::owner_read | fs::perms::owner_write);
         }},
        {"a folder", [](const fs::path& window) { fs::create_directory(window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(window);
        c.place(window);
        const test::Outcome outcome = Pdf(cli);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, "Für das PDF wird Kilometerwart im selben Ordner gebraucht: \"" +
                                   window.string() + "\".\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(pdf_));
    }
}

// The mark wins over whatever the arguments would mean to the window program, and is gone before
// anything else runs.
TEST_F(HandOver, KilometerwartMarkedRunsTheCommandsAndNeverItsWindow) {
    ::setenv(kHandOverVariable, "1", 1);
    const test::Outcome uninstall = RunProgram(kWindowProgram, {"/UnInstall"}, folder_.string());
    const test::Outcome vehicles =
        RunProgram(kWindowProgram, {"--data-folder", data_, "vehicles"}, folder_.string());
    ::unsetenv(kHandOverVariable);
    EXPECT_EQ(uninstall.exitCode, 2);
    EXPECT_EQ(uninstall.err, "Unbekannter Befehl \"/UnInstall\".\nHilfe: kilometerwart-cli --help\n");
    EXPECT_EQ(vehicles.exitCode, 0) << vehicles.err;
    EXPECT_EQ(vehicles.out, "1. Auto\n2. Auto\n3. Auto\n4. Auto\n");
}

TEST(HandOverMark, IsTakenOutOfTheEnvironmentSoThatNoChildInheritsIt) {
    ::unsetenv(kHandOverVariable);
    EXPECT_FALSE(TakeHandOverMark());
    ::setenv(kHandOverVariable, "1", 1);
    EXPECT_TRUE(TakeHandOverMark());
    EXPECT_EQ(std::getenv(kHandOverVariable), nullptr);
    EXPECT_FALSE(TakeHandOverMark());
}

} // namespace
} // namespace kw::cli

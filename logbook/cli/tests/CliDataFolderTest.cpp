// Data folders that hold no logbook yet, may not be written, hold something else under a data
// file's name, or lie on a full disk.
#include "logbook/cli/tests/CliFixture.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Parameters.h"
#include "runtime/os/tests/Unprivileged.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace kw::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using test::CliProgram;

class AnswerOk final : public NoticePresenter {
public:
    bool Show(const Notice&) override { return true; }
};

// Every entry of the folder with its content: what a command wrote there shows as a difference.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

const Args kList = {"list", "--vehicle", "1", "--year", "2014"};
const Args kAdd = {"add",  "--vehicle", "1",    "--date",  "20.01.2014", "--start",
                   "2000", "--end",     "2100", "--text1", "Lager"};

TEST_F(CliProgram, ReadingCommandsOnAFolderWithoutALogbookSaySoAndCreateNothing) {
    const std::string noLogbook = "Im Ordner \"" + data_ + "\" gibt es noch kein Fahrtenbuch.\n";
    const std::string pdf = (folder_ / "fahrtenbuch.pdf").string();
    struct Case {
        Args args;
        int exitCode;
        std::string out;
    };
    const Case cases[] = {
        {kList, 2, ""},
        {{"pdf", "--vehicle", "1", "--year", "2014", pdf}, 2, ""},
        {{"vehicles"}, 0, "1. Auto\n2. Auto\n3. Auto\n4. Auto\n"},
    };
    for (const Case& c : cases) {
        const test::Outcome outcome = Cli(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args.front();
        EXPECT_EQ(outcome.out, c.out) << c.args.front();
        EXPECT_EQ(outcome.err, noLogbook) << c.args.front();
    }
    EXPECT_TRUE(fs::is_empty(data_));
    EXPECT_FALSE(fs::exists(pdf));
}

// As a backup copy or a CD would give it: the trips are read, nothing is written beside them, and
// writing is refused in plain words.
TEST_F(CliProgram, ReadingWritesNothingAndWorksOnAReadOnlyFolder) {
    ASSERT_EQ(Cli({"add", "--vehicle", "1", "--date", "10.01.2014", "--start", "1000", "--end", "1100",
                   "--text1", "Büro"})
                  .exitCode,
              0);
    Parameters parameters;
    SetFixed(parameters.VehicleName[0].data(), 15, "Golf");
    AnswerOk notices;
    ASSERT_TRUE(SaveParameters(data_ + "Para.dat", parameters, notices));
    const fs::path out = folder_ / "out";
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all);
    testing::OpenPathToEveryone(folder_);
    ASSERT_EQ(::chmod(data_.c_str(), 0555), 0);
    const auto before = Snapshot(data_);

    const test::Outcome listed = Cli(kList, true);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                          "10.01.2014;1000;1100;Büro;;100;\n"
                          "Summe;;;;0;100;\n"
                          "Anteil;;;;0,00;100,00;\n");
    const test::Outcome vehicles = Cli({"vehicles"}, true);
    EXPECT_EQ(vehicles.exitCode, 0) << vehicles.err;
    EXPECT_EQ(vehicles.out, "1 - Golf\n2. Auto\n3. Auto\n4. Auto\n");
    const test::Outcome printed =
        Cli({"pdf", "--vehicle", "1", "--year", "2014", (out / "a.pdf").string()}, true);
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_TRUE(fs::exists(out / "a.pdf"));

    const test::Outcome added = Cli(kAdd, true);
    EXPECT_EQ(added.exitCode, 2);
    EXPECT_EQ(added.err,
              "Die Datei \"" + TripFileName() + "\" oder ihr Ordner ist schreibgeschützt (Fehlercode 19).\n");
    EXPECT_EQ(Snapshot(data_), before);
}

// A pipe waits for a writer when it is opened: it must be refused before.
TEST_F(CliProgram, NoRegularFileUnderADataFileNameIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(TripFileName().c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((data_ + "Para.dat").c_str(), 0644), 0);
    ::alarm(60); // a command left waiting would hang the test program: end it, which fails the test
    const std::string trips = "Die Datei \"" + TripFileName() +
                              "\" ist keine Datei von Kilometer-Wart oder beschädigt (Fehlercode 47).\n";
    const std::string names =
        "Die Datei \"" + data_ +
        "Para.dat\" ist keine Datei von Kilometer-Wart oder beschädigt (Fehlercode 47).\n";
    for (const auto& [args, err] :
         std::vector<std::pair<Args, std::string>>{{kList, trips}, {kAdd, trips}, {{"vehicles"}, names}}) {
        const test::Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.exitCode, 2) << args.front();
        EXPECT_EQ(outcome.err, err) << args.front();
    }
    ::alarm(0);
}

// The data folder becomes a small file system of its own in a mount namespace, holding the files of
// `content`, and is filled up before the command runs; what it holds afterwards is copied to `after`.
class FullDisk : public CliProgram {
protected:
    void SetUp() override {
        CliProgram::SetUp();
        if (test::RunProgram("/usr/bin/unshare", {"-rm", "true"}, folder_.string()).exitCode != 0) {
            GTEST_SKIP() << "no mount namespaces here";
        }
        content_ = folder_ / "inhalt";
        after_ = folder_ / "danach";
        fs::create_directory(content_);
        fs::create_directory(after_);
    }
    test::Outcome OnFullDisk(const Args& args) const {
        static constexpr char kScript[] = R"(data=$1 content=$2 after=$3
shift 3
mount -t tmpfs -o size=256k none "$data" && cp -a "$content"/. "$data" || exit 99
dd if=/dev/zero of="$data/fill" bs=4k 2>/dev/null
"$@"
status=$?
rm -f "$data/fill"
cp -a "$data"/. "$after" || exit 99
exit $status)";
        Args command = {"-rm",
                        "sh",
                        "-c",
                        kScript,
                        "sh",
                        data_,
                        content_.string(),
                        after_.string(),
                        test::kProgram,
                        "--data-folder",
                        data_};
        command.insert(command.end(), args.begin(), args.end());
        return test::RunProgram("/usr/bin/unshare", command, folder_.string());
    }
    // A trip stored, and the trip file moved into the content of the full disk.
    void StoreATrip() {
        ASSERT_EQ(Cli({"add", "--vehicle", "1", "--date", "10.01.2014", "--start", "1000", "--end", "1100",
                       "--text1", "Büro"})
                      .exitCode,
                  0);
        fs::rename(TripFileName(), content_ / "Kilometerwart.dat");
    }

    fs::path content_;
    fs::path after_;
};

TEST_F(FullDisk, StoringIsRefusedInPlainWordsAndTheTripsStillList) {
    StoreATrip();
    const test::Outcome added = OnFullDisk(kAdd);
    EXPECT_EQ(added.exitCode, 2);
    EXPECT_EQ(added.err, "Der Datenträger ist voll (Fehlercode 112).\n");
    const test::Outcome listed = OnFullDisk(kList);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "Datum;Start;Ende;Text;privat;Geschäft;Text2\n"
                          "10.01.2014;1000;1100;Büro;;100;\n"
                          "Summe;;;;0;100;\n"
                          "Anteil;;;;0,00;100,00;\n");
}

// The PDF saved before stays whole when the new one does not fit.
TEST_F(FullDisk, APdfThatDoesNotFitIsReportedAndTheOldOneStays) {
    StoreATrip();
    std::ofstream(content_ / "Fahrtenbuch.pdf", std::ios::binary) << "%PDF-alt";
    const std::string pdf = data_ + "Fahrtenbuch.pdf";

    const test::Outcome printed = OnFullDisk({"pdf", "--vehicle", "1", "--year", "2014", pdf});
    EXPECT_EQ(printed.exitCode, 2);
    EXPECT_EQ(printed.err, "Die Datei \"" + pdf + "\" kann nicht geschrieben werden.\n");
    const std::map<std::string, std::string> before = Snapshot(content_), after = Snapshot(after_);
    EXPECT_EQ(after.size(), before.size()) << "nothing left behind";
    for (const auto& [name, bytes] : before) {
        EXPECT_TRUE(after.count(name) == 1 && after.at(name) == bytes) << name << " changed";
    }
}

} // namespace
} // namespace kw::cli

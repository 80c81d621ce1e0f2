#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/Startup.h"
#include "logbook/journal/TripFile.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kw::testing {

// Answers the notices of the start with scripted answers ("OK" when true) and keeps what it was shown.
class ScriptedNotices final : public NoticePresenter {
public:
    bool Show(const Notice& notice) override {
        shown.push_back(notice);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The notices shown so far, each as "a|b|c|d|middle|question".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Notice& n : shown) {
            lines.push_back(n.a + '|' + n.b + '|' + n.c + '|' + n.d + '|' + (n.middle ? "middle" : "lines") +
                            '|' + (n.question ? "question" : "ok"));
        }
        return lines;
    }

    std::deque<bool> answers;
    std::vector<Notice> shown;
};

inline const std::string kMissingQuestion = "Die Datei \"Kilometerwart.dat\" ist nicht vorhanden|Soll sie "
                                            "neu (ohne Fahrten) angelegt werden?|||middle|question";
inline const std::string kAlreadyRunning = "Kilometer-Wart ist bereits gestartet.||||middle|ok";

// A start in a temporary system: the hive's "Common AppData" points to <folder>/appdata, and the
// working folder is <folder>/work for the length of the test.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Work());
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        savedFolder_ = buffer;
        ASSERT_EQ(::chdir(Work().c_str()), 0);
        SetAppData(folder.Path() + "/appdata");
    }
    void TearDown() override { ASSERT_EQ(::chdir(savedFolder_.c_str()), 0); }

    void SetAppData(const std::string& value) {
        ASSERT_TRUE(os::CreateSystemOs()->WriteRegistryValue(
            os::RegistryRoot::LocalMachine,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common AppData",
            value));
    }
    std::string Work() const { return folder.Path() + "/work"; }
    std::string DataFolder() const { return folder.Path() + "/appdata/Nordak/Kilometerwart/"; }
    void Touch(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "";
    }

    // Each start with a trip file of its own, as each run of the program has.
    StartupResult Start(const std::string& commandLine = "/opt/km/Kilometerwart") {
        const auto system = os::CreateSystemOs(commandLine);
        startedFiles_.push_back(std::make_unique<TripFile>());
        return StartLogbook(*system, notices, *startedFiles_.back(), [] { return 2031; });
    }
    // The trip file of the last start.
    TripFile& StartedFile() { return *startedFiles_.back(); }

    IsolatedFolder folder;
    ScriptedNotices notices;

private:
    std::string savedFolder_;
    std::vector<std::unique_ptr<TripFile>> startedFiles_; // closed before the folder goes
};

} // namespace kw::testing

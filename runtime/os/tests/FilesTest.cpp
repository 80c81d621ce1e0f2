#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace kw::os {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }

    testing::IsolatedFolder folder;
    std::unique_ptr<Os> os = CreateSystemOs();
};

TEST_F(Files, WriteReadSizeCopyAndRemove) {
    static const char kBytes[] = "Fahrt\0nach K\xC3\xB6ln\n";
    const std::string content(kBytes, sizeof kBytes - 1);
    const std::string file = Path("a.dat");
    EXPECT_FALSE(os->FileExists(file));
    EXPECT_EQ(os->ReadWholeFile(file), std::nullopt);
    EXPECT_EQ(os->FileSize(file), std::nullopt);

    ASSERT_TRUE(os->WriteWholeFile(file, content));
    EXPECT_TRUE(os->FileExists(file));
    EXPECT_EQ(os->ReadWholeFile(file), content);
    EXPECT_EQ(os->FileSize(file), 17);

    ASSERT_TRUE(os->WriteWholeFile(file, "kurz"));
    EXPECT_EQ(os->ReadWholeFile(file), "kurz");

    ASSERT_TRUE(os->CopyFileTo(file, Path("b.dat")));
    EXPECT_EQ(os->ReadWholeFile(Path("b.dat")), "kurz");
    ASSERT_TRUE(os->WriteWholeFile(file, content));
    ASSERT_TRUE(os->CopyFileTo(file, Path("b.dat")));
    EXPECT_EQ(os->ReadWholeFile(Path("b.dat")), content);
    EXPECT_FALSE(os->CopyFileTo(Path("fehlt.dat"), Path("c.dat")));
    EXPECT_FALSE(os->FileExists(Path("c.dat")));

    EXPECT_TRUE(os->RemoveFile(file));
    EXPECT_FALSE(os->RemoveFile(file));
    EXPECT_FALSE(os->FileExists(file));
    EXPECT_TRUE(os->FileExists(Path("b.dat")));
}

TEST_F(Files, FailedWritesLeaveNothingBehind) {
    EXPECT_FALSE(os->WriteWholeFile(Path("fehlt/a.dat"), "x"));
    EXPECT_FALSE(fs::exists(Path("fehlt")));
    ASSERT_TRUE(os->CreateFolder(Path("ordner")));
    EXPECT_FALSE(os->WriteWholeFile(Path("ordner"), "x"));
    EXPECT_TRUE(fs::is_directory(Path("ordner")));
    EXPECT_FALSE(os->RemoveFile(Path("ordner")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator{}),
              2); // home, ordner
}

TEST_F(Files, FoldersAreCreatedWithParentsAndRemovedWhenEmpty) {
    const std::string deep = Path("Nordak/Kilometerwart/");
    EXPECT_FALSE(os->FolderExists(deep));
    ASSERT_TRUE(os->CreateFolder(deep));
    EXPECT_TRUE(os->FolderExists(deep));
    EXPECT_TRUE(os->CreateFolder(deep)); // already there
    EXPECT_FALSE(os->FileExists(deep));

    ASSERT_TRUE(os->WriteWholeFile(deep + "x", "1"));
    EXPECT_FALSE(os->CreateFolder(deep + "x/y"));
    EXPECT_FALSE(os->RemoveFolder(deep));
    ASSERT_TRUE(os->RemoveFile(deep + "x"));
    EXPECT_TRUE(os->RemoveFolder(deep));
    EXPECT_FALSE(os->FolderExists(deep));
    EXPECT_TRUE(os->FolderExists(Path("Nordak")));
}

// Names with umlauts, the euro sign and blanks: UTF-8 in, the same name on disk.
TEST_F(Files, NamesOutsideAsciiAreStoredAsTheyAre) {
    const std::string folderName = "M\xC3\xBCller & S\xC3\xB6hne";
    const std::string fileName = "Fahrten K\xC3\xB6ln \xE2\x82\xAC.dat";
    const std::string inner = Path(folderName);
    ASSERT_TRUE(os->CreateFolder(inner + "/Stra\xC3\x9F"
                                         "e"));
    ASSERT_TRUE(os->WriteWholeFile(inner + "/" + fileName, "Fahrt"));
    EXPECT_TRUE(os->FileExists(inner + "/" + fileName));
    EXPECT_EQ(os->FileSize(inner + "/" + fileName), 5);
    ASSERT_TRUE(os->CopyFileTo(inner + "/" + fileName, inner + "/Kopie \xC3\xA4.dat"));

    std::set<std::string> names;
    const auto asUtf8 = [](const fs::path& path) {
        const std::u8string text = path.filename().u8string();
        return std::string(text.begin(), text.end());
    };
    for (const auto& entry : fs::directory_iterator(
             fs::path(folder.Path()) / fs::path(std::u8string(folderName.begin(), folderName.end())))) {
        names.insert(asUtf8(entry.path()));
    }
    EXPECT_EQ(names, (std::set<std::string>{fileName, "Kopie \xC3\xA4.dat",
                                            "Stra\xC3\x9F"
                                            "e"}));

    const std::string before = os->CurrentFolder();
    ASSERT_TRUE(os->SetCurrentFolder(inner));
    const std::string current = os->CurrentFolder();
    EXPECT_EQ(current.substr(current.size() - folderName.size()), folderName);
    EXPECT_EQ(os->ReadWholeFile(fileName), "Fahrt");
    ASSERT_TRUE(os->SetCurrentFolder(before));

    EXPECT_TRUE(os->RemoveFile(inner + "/" + fileName));
    EXPECT_TRUE(os->RemoveFolder(inner + "/Stra\xC3\x9F"
                                         "e"));
    EXPECT_FALSE(os->FileExists(inner + "/" + fileName));
}

TEST_F(Files, CurrentFolderCanBeChangedAndRead) {
    const std::string before = os->CurrentFolder();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(os->SetCurrentFolder(folder.Home()));
    EXPECT_EQ(fs::path(os->CurrentFolder()), fs::canonical(folder.Home()));
    EXPECT_FALSE(os->SetCurrentFolder(Path("fehlt")));
    ASSERT_TRUE(os->SetCurrentFolder(before));
    EXPECT_EQ(os->CurrentFolder(), before);
#ifdef _WIN32
    EXPECT_EQ(os->Separator(), '\\');
#else
    EXPECT_EQ(os->Separator(), '/');
#endif
}

} // namespace
} // namespace kw::os

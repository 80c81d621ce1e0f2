#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <gtest/gtest.h>
#include <random>

namespace kw::os {
namespace {

constexpr auto HKLM = RegistryRoot::LocalMachine;
constexpr auto HKCU = RegistryRoot::CurrentUser;

// Each test writes below a key of its own, removed afterwards under both roots, so that a run on a real
// Windows machine leaves its registry as it was (on POSIX the hive lies in the temporary folder anyway).
class Registry : public ::testing::Test {
protected:
    Registry() : base_("SOFTWARE\\Nordak\\KilometerwartTest" + std::to_string(std::random_device{}())) {}
    ~Registry() override {
        os->DeleteRegistryKey(HKLM, base_);
        os->DeleteRegistryKey(HKCU, base_);
    }
    std::string Key(const std::string& below) const { return base_ + "\\" + below; }

    testing::IsolatedFolder folder;
    std::unique_ptr<Os> os = CreateSystemOs();

private:
    std::string base_;
};

TEST_F(Registry, ValuesRoundTripUnderBothRootsAndAreSeenByAnotherInstance) {
    const std::string uninstall = Key("Uninstall\\Kilometerwart");
    const std::string command = "C:\\Programme\\Kilometerwart\\Kilometerwart.exe /UnInstall "
                                "Path1=C:\\Programme\\Kilometerwart\\ Path2=C:\\Daten\\Nordak\\Kilometerwart";
    ASSERT_TRUE(os->WriteRegistryValue(HKLM, uninstall, "DisplayName", "Mein Kilometer-Wart"));
    ASSERT_TRUE(os->WriteRegistryValue(HKLM, uninstall, "UnInstallString", command));
    ASSERT_TRUE(os->WriteRegistryValue(HKCU, uninstall, "DisplayName", "Benutzer"));

    const auto other = CreateSystemOs();
    EXPECT_EQ(other->ReadRegistryValue(HKLM, uninstall, "displayname"), "Mein Kilometer-Wart");
    EXPECT_EQ(other->ReadRegistryValue(HKLM, "\\" + uninstall + "\\", "UnInstallString"), command);
    EXPECT_EQ(other->ReadRegistryValue(HKCU, uninstall, "DisplayName"), "Benutzer");
    EXPECT_EQ(other->ReadRegistryValue(HKLM, uninstall, "Fehlt"), std::nullopt);
    EXPECT_EQ(other->ReadRegistryValue(HKLM, Key("Fehlt"), "DisplayName"), std::nullopt);

    ASSERT_TRUE(os->WriteRegistryValue(HKLM, uninstall, "DisplayName", "Neu"));
    EXPECT_EQ(os->ReadRegistryValue(HKLM, uninstall, "DisplayName"), "Neu");
    EXPECT_TRUE(other->DeleteRegistryValue(HKLM, uninstall, "DisplayName"));
    EXPECT_EQ(os->ReadRegistryValue(HKLM, uninstall, "DisplayName"), std::nullopt);
    EXPECT_FALSE(os->DeleteRegistryValue(HKLM, uninstall, "DisplayName"));
    EXPECT_EQ(os->ReadRegistryValue(HKLM, uninstall, "UnInstallString"), command);
}

TEST_F(Registry, DeletingAKeyTakesItsSubKeysAndNothingElse) {
    ASSERT_TRUE(os->WriteRegistryValue(HKLM, Key("Uninstall"), "Oben", "1"));
    ASSERT_TRUE(os->WriteRegistryValue(HKLM, Key("Uninstall\\Kilometerwart"), "DisplayName", "2"));
    ASSERT_TRUE(os->WriteRegistryValue(HKLM, Key("Uninstall\\Kilometerwart\\Tief"), "Wert", "3"));
    ASSERT_TRUE(os->WriteRegistryValue(HKLM, Key("Nachbar"), "Wert", "4"));
    ASSERT_TRUE(os->WriteRegistryValue(HKCU, Key("Uninstall\\Kilometerwart"), "DisplayName", "5"));

    EXPECT_TRUE(os->DeleteRegistryKey(HKLM, Key("Uninstall")));
    EXPECT_EQ(os->ReadRegistryValue(HKLM, Key("Uninstall"), "Oben"), std::nullopt);
    EXPECT_EQ(os->ReadRegistryValue(HKLM, Key("Uninstall\\Kilometerwart"), "DisplayName"), std::nullopt);
    EXPECT_EQ(os->ReadRegistryValue(HKLM, Key("Uninstall\\Kilometerwart\\Tief"), "Wert"), std::nullopt);
    EXPECT_FALSE(os->DeleteRegistryKey(HKLM, Key("Uninstall")));
    EXPECT_EQ(os->ReadRegistryValue(HKLM, Key("Nachbar"), "Wert"), "4");
    EXPECT_EQ(os->ReadRegistryValue(HKCU, Key("Uninstall\\Kilometerwart"), "DisplayName"), "5");
    EXPECT_FALSE(os->DeleteRegistryKey(HKCU, ""));
    EXPECT_FALSE(os->DeleteRegistryKey(HKCU, "\\"));

    EXPECT_TRUE(os->CreateRegistryKey(HKCU, Key("Leer\\Darunter")));
    EXPECT_TRUE(os->DeleteRegistryKey(HKCU, Key("Leer")));
    EXPECT_FALSE(os->DeleteRegistryKey(HKCU, Key("Leer")));
}

// Texts as the programs store them: the longest that fit the 190-byte field (the uninstall command line,
// the shell folders the installer reads) and the 120-byte field (the shell folders the uninstall reads),
// texts with umlauts, quotes and blanks at the end, and the empty text.
class RegistryText : public Registry, public ::testing::WithParamInterface<std::string> {};

TEST_P(RegistryText, ReadsBackAsWritten) {
    ASSERT_TRUE(os->WriteRegistryValue(HKCU, Key("Texte"), "Wert", GetParam()));
    EXPECT_EQ(CreateSystemOs()->ReadRegistryValue(HKCU, Key("Texte"), "Wert"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryText,
                         ::testing::Values(std::string(189, 'x'), std::string(119, 'y'),
                                           std::string(600, 'z'),
                                           "C:\\Dokumente und Einstellungen\\All Users\\Anwendungsdaten",
                                           "Gr\xC3\xBC\xC3\x9F"
                                           "e \"K\xC3\xB6ln\" \xE2\x82\xAC  ",
                                           ""));

} // namespace
} // namespace kw::os

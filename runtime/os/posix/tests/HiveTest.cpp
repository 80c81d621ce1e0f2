#include "runtime/os/posix/Hive.h"

#include <gtest/gtest.h>

namespace kw::os::posix {
namespace {

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Nordak";

struct EscapeCase {
    const char* label;
    std::string value;
    std::string written; // the value as it stands between the quotes in the file
};

class HiveEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(HiveEscaping, WritesReadableTextAndReadsTheSameValueBack) {
    const EscapeCase& c = GetParam();
    Hive hive;
    ASSERT_TRUE(hive.SetValue(kKey, c.value, c.value));
    const std::string text = hive.Format();
    EXPECT_NE(text.find('"' + c.written + "\"=\"" + c.written + '"'), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);

    const Hive reread = Hive::Parse(text);
    EXPECT_EQ(reread.Value(kKey, c.value), c.value);
    EXPECT_EQ(reread.Format(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HiveEscaping,
    ::testing::Values(EscapeCase{"plain", "Common AppData", "Common AppData"},
                      EscapeCase{"backslashes", "C:\\ProgramData\\", "C:\\\\ProgramData\\\\"},
                      EscapeCase{"quotes", "Sag \"Hallo\"", "Sag \\\"Hallo\\\""},
                      EscapeCase{"line breaks", "eins\nzwei\r\n", "eins\\nzwei\\r\\n"},
                      EscapeCase{"tab and control", std::string("a\tb\x01", 4), "a\\tb\\x01"},
                      EscapeCase{"umlauts and brackets", "Fahrtenbücher [ß]=", "Fahrtenbücher [ß]="}),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

TEST(Hive, ReadsHandWrittenTextAndKeepsWhatItDoesNotUnderstand) {
    const std::string text = "; von Hand\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
                             "\"Name\" = \"Wert\"\r\n"
                             "@=\"Standard\"\r\n"
                             "\"kaputt\"=\"ohne Ende\r\n"
                             "\r\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Leer]\r\n";
    Hive hive = Hive::Parse(text);

    EXPECT_EQ(hive.Value("hkey_current_user\\SOFTWARE\\test", "NAME"), "Wert");
    EXPECT_EQ(hive.Value("HKEY_CURRENT_USER\\Software\\Test", ""), "Standard");
    EXPECT_EQ(hive.Value("HKEY_CURRENT_USER\\Software\\Test", "kaputt"), std::nullopt);
    EXPECT_TRUE(hive.HasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Leer"));
    EXPECT_TRUE(hive.HasKey("HKEY_LOCAL_MACHINE\\SOFTWARE"));
    EXPECT_FALSE(hive.HasKey("HKEY_LOCAL_MACHINE\\SOFT"));

    ASSERT_TRUE(hive.SetValue("HKEY_CURRENT_USER\\SOFTWARE\\TEST", "name", "neu"));
    const std::string written = hive.Format();
    EXPECT_EQ(written, "; von Hand\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\Test]\n"
                       "\"Name\"=\"neu\"\n"
                       "@=\"Standard\"\n"
                       "\"kaputt\"=\"ohne Ende\n"
                       "\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Leer]\n");
}

TEST(Hive, RemovesValuesAndWholeKeyTrees) {
    Hive hive;
    ASSERT_TRUE(hive.SetValue("HKEY_LOCAL_MACHINE\\A\\B", "x", "1"));
    ASSERT_TRUE(hive.SetValue("HKEY_LOCAL_MACHINE\\A\\B\\C", "y", "2"));
    ASSERT_TRUE(hive.SetValue("HKEY_LOCAL_MACHINE\\A\\BC", "z", "3"));
    ASSERT_TRUE(hive.SetValue("HKEY_CURRENT_USER\\A\\B", "x", "4"));

    EXPECT_TRUE(hive.RemoveValue("HKEY_LOCAL_MACHINE\\A\\B", "X"));
    EXPECT_FALSE(hive.RemoveValue("HKEY_LOCAL_MACHINE\\A\\B", "x"));
    EXPECT_TRUE(hive.HasKey("HKEY_LOCAL_MACHINE\\A\\B"));

    EXPECT_TRUE(hive.RemoveKey("hkey_local_machine\\a\\b"));
    EXPECT_FALSE(hive.HasKey("HKEY_LOCAL_MACHINE\\A\\B"));
    EXPECT_FALSE(hive.HasKey("HKEY_LOCAL_MACHINE\\A\\B\\C"));
    EXPECT_EQ(hive.Value("HKEY_LOCAL_MACHINE\\A\\BC", "z"), "3");
    EXPECT_EQ(hive.Value("HKEY_CURRENT_USER\\A\\B", "x"), "4");
    EXPECT_FALSE(hive.RemoveKey("HKEY_LOCAL_MACHINE\\A\\B"));
}

TEST(Hive, RefusesKeyPathsThatCannotBeKeys) {
    for (const char* path : {"", "\\HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\", "HKEY_CURRENT_USER\\\\A",
                             "HKEY_CURRENT_USER\\A\nB", "HKEY_CURRENT_USER\\A\tB"}) {
        Hive hive;
        EXPECT_FALSE(hive.SetValue(path, "n", "v")) << path;
        EXPECT_EQ(hive.Format(), "") << path;
    }
}

} // namespace
} // namespace kw::os::posix

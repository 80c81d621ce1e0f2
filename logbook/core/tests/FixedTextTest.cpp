#include "logbook/core/FixedText.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(FixedText, Cp1252RoundTripsThroughUtf8) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) {
            all += static_cast<char>(byte);
        }
    }
    std::string back;
    ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(Cp1252ToUtf8("B\xFC\x72o \x80 \xDF"), "Büro € ß");
}

TEST(FixedText, RefusesWhatCp1252CannotHold) {
    std::string out;
    for (const char* bad :
         {"\xE2\x82", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD", "\xFF"}) {
        EXPECT_FALSE(Utf8ToCp1252(bad, out)) << bad;
    }
}

TEST(FixedText, PadsCutsAndTrims) {
    char field[5];
    SetFixed(field, "ab");
    EXPECT_EQ(std::string(field, 5), "ab   ");
    EXPECT_EQ(TrimmedFixed(field), "ab");
    SetFixed(field, "abcdefg");
    EXPECT_EQ(std::string(field, 5), "abcde");
    SetFixed(field, "");
    EXPECT_TRUE(IsBlankFixed(field));
    EXPECT_EQ(TrimmedFixed(field), "");
    EXPECT_EQ(TrimTrailingBlanks("  a b  "), "  a b");
}

TEST(FixedText, ConvertsUtf8IntoAFieldOrLeavesItAlone) {
    char field[6];
    ASSERT_TRUE(SetFixedFromUtf8(field, "Büro"));
    EXPECT_EQ(std::string(field, 6), "B\xFCro  ");
    EXPECT_FALSE(SetFixedFromUtf8(field, "\xE4\xB8\xAD")); // a character Windows-1252 lacks
    EXPECT_EQ(std::string(field, 6), "B\xFCro  ");
}

} // namespace
} // namespace kw

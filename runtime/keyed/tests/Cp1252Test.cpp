#include "runtime/keyed/Cp1252.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kw::keyed::test {
namespace {

// Field decoding, where runs of plain ASCII are copied in blocks: every way a block can meet a
// multi-byte character, the end of the text or the end of the field.
TEST(Utf8ToCp1252Field, DecodesAcrossBlockBoundaries) {
    struct {
        std::string_view utf8;
        std::size_t size;
        std::string_view field;
    } cases[] = {
        {"Fahrt 1234 nach M\xC3\xBCnchen", 24, "Fahrt 1234 nach M\xFCnchen "},
        {"abcdefgh\xC3\x9F", 10, "abcdefgh\xDF "},
        {"abcdefg\xC3\x84xyz", 12, "abcdefg\xC4xyz "},
        {"abcdefghijklmnopq", 16, "abcdefghijklmnop"},
        {"abcdefghijklmnopq", 9, "abcdefghi"},
        {"abcdefghijklmnop\xE2\x82\xAC", 17, "abcdefghijklmnop\x80"},
        {"abcdefghijklmnop\xE2\x82", 18, "abcdefghijklmnop??"},
        {"0123456789\xC5\x81", 12, "0123456789? "},
        {"", 8, "        "},
    };
    for (const auto& c : cases) {
        std::string field(c.size, '#');
        Utf8ToCp1252Field(c.utf8, field.data(), field.size());
        EXPECT_EQ(field, c.field) << c.utf8;
    }
}

// Both whole-text conversions copy runs of plain ASCII in blocks as well.
TEST(AppendCp1252AsUtf8, EncodesAcrossBlockBoundaries) {
    struct {
        std::string_view cp1252;
        std::string_view utf8;
    } cases[] = {
        {"abcdefgh\xFC", "abcdefgh\xC3\xBC"},
        {"abcdefg\x80xyzabcdefgh", "abcdefg\xE2\x82\xACxyzabcdefgh"},
        {"0123456789abcdef\xDF", "0123456789abcdef\xC3\x9F"},
        {"\x81x", "\xEF\xBF\xBDx"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string utf8 = "vorher ";
        AppendCp1252AsUtf8(c.cp1252, utf8);
        EXPECT_EQ(utf8, "vorher " + std::string(c.utf8)) << c.utf8;
    }
}

TEST(Utf8ToCp1252, ConvertsAcrossBlockBoundaries) {
    struct {
        std::string_view utf8;
        bool converted;
        std::string_view cp1252;
    } cases[] = {
        {"abcdefghij\xC3\xA4", true, "abcdefghij\xE4"},
        {"abcdefgh\xE2\x82\xAC"
         "12345678",
         true,
         "abcdefgh\x80"
         "12345678"},
        {"abcdefghijklmnopq", true, "abcdefghijklmnopq"},
        {"abcdefghijk\xC5\x81", false, ""},
        {"abcdefghijk\xC3", false, ""},
    };
    for (const auto& c : cases) {
        std::string cp1252 = "alt";
        EXPECT_EQ(Utf8ToCp1252(c.utf8, cp1252), c.converted) << c.utf8;
        if (c.converted) {
            EXPECT_EQ(cp1252, c.cp1252) << c.utf8;
        }
    }
}

} // namespace
} // namespace kw::keyed::test

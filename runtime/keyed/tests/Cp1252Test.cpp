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

} // namespace
} // namespace kw::keyed::test

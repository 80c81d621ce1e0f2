#include "logbook/core/Utf8Text.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(VisibleControls, ShowsControlsAndBrokenBytesAsEscapesAndKeepsTheRest) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"Büro → Köln €", "Büro → Köln €"},
        {"\x1B[2J\x1B]2;Titel\a", "\\x1B[2J\\x1B]2;Titel\\x07"},
        {"a\tb\r\nc\x7F", "a\\x09b\\x0D\\x0Ac\\x7F"},
        {std::string("nul\0", 4), "nul\\x00"},
        {"\xC2\x9B"
         "31m\xC2\x85",
         "\\xC2\\x9B31m\\xC2\\x85"},                  // C1 controls, CSI and NEL
        {"\xC2\xA0|\xC2\xBF", "\xC2\xA0|\xC2\xBF"},   // the first characters after them stay
        {"\x9B\xFF\xC0\xAF", "\\x9B\\xFF\\xC0\\xAF"}, // no UTF-8: a stray continuation, overlong forms
        {"M\xC3", "M\\xC3"},                          // cut off by the end
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleControls(c.text), c.shown) << c.shown;
    }
}

} // namespace
} // namespace kw

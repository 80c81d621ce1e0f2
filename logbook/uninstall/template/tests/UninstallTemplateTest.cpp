#include "logbook/uninstall/template/UninstallTemplate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kw {
namespace {

std::vector<std::string> SplitCrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start)); // an unterminated last line shows up as a difference
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(UninstallTemplate, WindowsBatchIsTheSixHundredBytesOfTwentyLines) {
    const std::string stars(46, '*');
    const std::vector<std::string> expected = {
        "@del %2\\*.d* >NUL",
        "@del %1\\*.i* >NUL",
        "@del %1\\*.e* >NUL",
        "@cd\\",
        "@rd %1",
        "@rd %2",
        "@echo " + stars,
        "@echo " + stars,
        "@echo ***" + std::string(40, ' ') + "***",
        "@echo ***      Deinstallation abgeschlossen      ***",
        "@echo ***" + std::string(40, ' ') + "***",
        "@echo " + stars,
        "@echo " + stars,
        "@echo . ",
        "@echo . ",
        "@echo .        nachfolgende Fehlermeldung",
        "@echo .        ist nicht von Bedeutung!",
        "@echo .",
        "@echo . ",
        "@del C:\\UnInst.bat",
    };
    const std::string_view text = WindowsUninstallTemplate();
    EXPECT_EQ(text.size(), 600u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto lines = SplitCrLfLines(text);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
}

} // namespace
} // namespace kw

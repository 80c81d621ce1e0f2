#include "installer/core/InstallerTrailer.h"

#include "installer/core/InstallerFile.h"
#include "installer/core/StartChecks.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace kw::installer {
namespace {

std::string Bytes(std::initializer_list<unsigned> values) {
    std::string bytes;
    for (const unsigned value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// An image of 8 bytes, payload 1 of 700 bytes at 8, a used payload 2 of 0 bytes at 708, slot 3 unused
// but with a size, and the trailer written out byte by byte.
std::string HandMadeInstaller() {
    std::string file = "MZ-image";
    for (int i = 0; i < 700; ++i) {
        file += static_cast<char>('a' + i % 26);
    }
    file += "Vertrieb frei" + std::string(67, ' ');
    file += Bytes({0x08, 0x00, 0x00, 0x00, 0xC4, 0x02, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    file += Bytes({0xBC, 0x02, 0x00, 0x00, 0, 0, 0, 0, 0x39, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return file;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstallerTrailerTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    kw::testing::IsolatedFolder folder_;
};

TEST_F(InstallerTrailerTest, ReadsAndWritesTheHandMadeTrailerByteForByte) {
    const std::string bytes = HandMadeInstaller();
    ASSERT_EQ(bytes.size(), 828u);
    InstallerFile file;
    ASSERT_EQ(file.Open(Write("install", bytes)), 0);
    const InstallerTrailer& trailer = file.Trailer();
    EXPECT_EQ(std::string(trailer.FooterLine.begin(), trailer.FooterLine.end()),
              "Vertrieb frei" + std::string(67, ' '));
    EXPECT_EQ(trailer.PayloadStart, (std::array<std::int32_t, 5>{8, 708, 0, 0, 0}));
    EXPECT_EQ(trailer.PayloadSize, (std::array<std::int32_t, 5>{700, 0, 12345, 0, 0}));
    EXPECT_EQ(TotalPayloadSize(trailer), 13045);

    const auto encoded = EncodeTrailer(trailer);
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), bytes.substr(bytes.size() - 120));

    // The writer appends exactly these bytes behind the payloads.
    const std::string rebuilt = Write("rebuilt", bytes.substr(0, 708));
    std::FILE* out = std::fopen(rebuilt.c_str(), "ab");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(AppendTrailer(out, trailer));
    std::fclose(out);
    EXPECT_EQ(ReadAll(rebuilt), bytes);
}

TEST_F(InstallerTrailerTest, CopiesEachSlotToExactlyItsSize) {
    const std::string bytes = HandMadeInstaller();
    InstallerFile file;
    ASSERT_EQ(file.Open(Write("install", bytes)), 0);
    std::int64_t blocks = 0;
    int calls = 0;
    const auto count = [&calls] { ++calls; };
    const std::string one = folder_.Path() + "/eins", two = folder_.Path() + "/zwei",
                      three = folder_.Path() + "/drei";
    EXPECT_EQ(file.CopyPayload(1, one, blocks, count), CopyResult::Copied);
    EXPECT_EQ(file.CopyPayload(2, two, blocks, count), CopyResult::Copied);
    EXPECT_EQ(file.CopyPayload(3, three, blocks, count), CopyResult::Copied);
    EXPECT_EQ(ReadAll(one), bytes.substr(8, 700)); // a block of 512 and one of 188
    EXPECT_TRUE(FileNamedExists(two));
    EXPECT_EQ(SizeOfFileNamed(two), 0);
    EXPECT_FALSE(FileNamedExists(three)); // start 0: skipped whatever its size
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(calls, 2);
}

TEST_F(InstallerTrailerTest, RefusesFilesWhoseTrailerDoesNotFit) {
    const auto numbers = [](std::array<std::int32_t, 5> starts, std::array<std::int32_t, 5> sizes) {
        InstallerTrailer trailer;
        trailer.FooterLine.fill(' ');
        trailer.PayloadStart = starts;
        trailer.PayloadSize = sizes;
        const auto bytes = EncodeTrailer(trailer);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string image(100, 'x'); // payload area 0..99, trailer 100..219
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
    };
    const Case cases[] = {
        {"fits", image + numbers({10, 60, 0, 0, 0}, {50, 40, 7, 0, 0}), 0},
        {"shorter than a trailer", std::string(119, ' '), kErrorInvalidData},
        {"empty", "", kErrorInvalidData},
        {"beyond the end", image + numbers({10, 60, 0, 0, 0}, {50, 400000, 0, 0, 0}), kErrorInvalidData},
        {"into the trailer", image + numbers({10, 60, 0, 0, 0}, {50, 41, 0, 0, 0}), kErrorInvalidData},
        {"negative start", image + numbers({10, -60, 0, 0, 0}, {50, 40, 0, 0, 0}), kErrorInvalidData},
        {"negative size", image + numbers({10, 60, 0, 0, 0}, {-50, 40, 0, 0, 0}), kErrorInvalidData},
        {"negative unused size", image + numbers({10, 60, 0, 0, 0}, {50, 40, -1, 0, 0}), kErrorInvalidData},
        {"first slot unused", image + numbers({0, 60, 0, 0, 0}, {0, 40, 0, 0, 0}), kErrorInvalidData},
        {"before the first payload", image + numbers({10, 5, 0, 0, 0}, {50, 4, 0, 0, 0}), kErrorInvalidData},
        {"overflowing end", image + numbers({10, 0x7FFFFFF0, 0, 0, 0}, {50, 0x7FFFFFF0, 0, 0, 0}),
         kErrorInvalidData},
    };
    for (const Case& c : cases) {
        InstallerFile file;
        EXPECT_EQ(file.Open(Write("install", c.bytes)), c.expected) << c.what;
    }
}

TEST_F(InstallerTrailerTest, ReadabilityPassCoversThePayloadAreaAndTheTrailer) {
    // 1100 bytes of payload area from 400: blocks at 400, 912 and 1424 of a 1500-byte file.
    InstallerTrailer trailer;
    trailer.FooterLine.fill(' ');
    trailer.PayloadStart = {400, 0, 0, 0, 0};
    trailer.PayloadSize = {980, 0, 0, 0, 0};
    const auto encoded = EncodeTrailer(trailer);
    InstallerFile file;
    ASSERT_EQ(
        file.Open(Write("install", std::string(1380, 'p') + std::string(encoded.begin(), encoded.end()))), 0);
    std::vector<int> shown;
    EXPECT_EQ(file.CheckReadable([&shown](int value) { shown.push_back(value); }), 0);
    EXPECT_EQ(shown, (std::vector<int>{0, 46, 93}));

    // The same pass a block at a time, as the window runs it.
    ASSERT_TRUE(file.StartCheck());
    std::vector<int> stepwise;
    int progress = -1;
    for (CheckStep step = file.CheckNextBlock(progress); step == CheckStep::BlockRead;
         step = file.CheckNextBlock(progress)) {
        stepwise.push_back(progress);
    }
    EXPECT_EQ(stepwise, shown);
    EXPECT_EQ(file.CheckNextBlock(progress), CheckStep::Through);
}

TEST(InstallerFileOpen, ReportsTheSystemsErrorCode) {
    InstallerFile file;
#ifdef _WIN32
    // Windows tells a missing folder (3, path not found) from a missing file.
    EXPECT_EQ(file.Open("C:\\kein\\solcher\\ordner\\install_kilometerwart"), 3);
#else
    EXPECT_EQ(file.Open("/kein/solcher/ordner/install_kilometerwart"), kErrorFileNotFound);
#endif
}

} // namespace
} // namespace kw::installer

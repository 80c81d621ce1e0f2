#include "runtime/window/Pictures.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(PicturesTest, PpmPixelsAreUsedAsTheyLie) {
    const QByteArray ppm = QByteArray("P6\n2 1\n255\n") + QByteArray("\x10\x20\x30\xff\x00\x80", 6);
    const QImage image = ImageOfPpm(ppm);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0xff, 0x00, 0x80));
}

TEST(PicturesTest, AnythingButAPlainP6IsNoPicture) {
    const QByteArray pixels(3 * 4, '\x7f');
    for (const QByteArray& bytes : {
             QByteArray("P5\n2 2\n255\n") + pixels,            // grey
             QByteArray("P6\n# comment\n2 2\n255\n") + pixels, // comments are not written by our tool
             QByteArray("P6\n2 2\n65535\n") + pixels,          // 16 bits a channel
             QByteArray("P6\n2 2\n255\n") + pixels.left(11),   // one byte short
             QByteArray("P6\n0 2\n255\n"),                     // no width
             QByteArray("P6\n5000 1\n255\n") + QByteArray(15000, '\0'), // beyond the bound
             QByteArray("P6\n9999999999 1\n255\n"),                     // a number that would overflow
             QByteArray("P6\n2 2\n255"),                                // header cut off
             QByteArray(),
         }) {
        EXPECT_TRUE(ImageOfPpm(bytes).isNull()) << bytes.left(24).toStdString();
    }
}

} // namespace
} // namespace kw

#include "runtime/window/Pictures.h"

#include <QImageReader>
#include <QPixmapCache>
#include <QResource>
#include <cctype>

namespace kw {
namespace {

constexpr int kLargestPpmSide = 4096;

// One decimal number of a PPM header after whitespace at pos, followed by whitespace; six digits at
// most, so that it cannot overflow.
bool ReadHeaderNumber(QByteArrayView bytes, qsizetype& pos, int& number) {
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])) != 0) {
        ++pos;
    }
    const qsizetype start = pos;
    number = 0;
    while (pos < bytes.size() && pos - start < 6 &&
           std::isdigit(static_cast<unsigned char>(bytes[pos])) != 0) {
        number = number * 10 + (bytes[pos] - '0');
        ++pos;
    }
    return pos > start && pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])) != 0;
}

// The picture of the key from the pixmap cache, else made by make() and kept there unless null.
template <class Make> QPixmap Cached(const QString& key, Make make) {
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = make();
        if (!picture.isNull()) {
            QPixmapCache::insert(key, picture);
        }
    }
    return picture;
}

} // namespace

QPixmap PngPicture(const QString& resource) {
    return Cached(QStringLiteral("kw-png:") + resource, [&resource] {
        QImageReader reader(resource, "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    });
}

QImage ImageOfPpm(QByteArrayView bytes) {
    if (!bytes.startsWith("P6")) {
        return {};
    }
    qsizetype pos = 2;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    if (!ReadHeaderNumber(bytes, pos, width) || !ReadHeaderNumber(bytes, pos, height) ||
        !ReadHeaderNumber(bytes, pos, maxValue)) {
        return {};
    }
    ++pos; // the single whitespace before the pixels
    if (width < 1 || height < 1 || width > kLargestPpmSide || height > kLargestPpmSide || maxValue != 255 ||
        bytes.size() - pos < qsizetype{3} * width * height) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(bytes.data() + pos), width, height, qsizetype{3} * width,
                  QImage::Format_RGB888);
}

QPixmap PpmPicture(const QString& resource) {
    return Cached(QStringLiteral("kw-ppm:") + resource, [&resource] {
        const QResource file(resource);
        if (!file.isValid()) {
            return QPixmap();
        }
        const QByteArray bytes =
            file.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), file.size())
                : file.uncompressedData();
        // Converted into pixels of its own before the bytes go.
        return QPixmap::fromImage(ImageOfPpm(bytes).convertToFormat(QImage::Format_RGB32));
    });
}

QIcon WindowIcon(const QString& name) {
    QIcon icon;
    for (const int side : kWindowIconSides) {
        icon.addPixmap(PngPicture(QStringLiteral("%1-%2.png").arg(name).arg(side)));
    }
    return icon;
}

} // namespace kw

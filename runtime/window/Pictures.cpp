#include "runtime/window/Pictures.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>

namespace kw {

QPixmap PngPicture(const QString& resource) {
    const QString key = QStringLiteral("kw-png:") + resource;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) {
        return picture;
    }
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    picture = QPixmap::fromImage(image);
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace kw

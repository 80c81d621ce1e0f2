#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace kw {

// A PNG picture of the program's resources, read as PNG without asking Qt's image plugins whether one
// of them knows the file better (which loads every plugin). Kept in the pixmap cache like
// QPixmap(file). A null pixmap when the picture cannot be read.
QPixmap PngPicture(const QString& resource);

// A binary PPM picture (P6, 8 bits a channel) of the program's resources: its pixels are used as they
// lie, with no decoding and no image plugin, for the pictures the window needs before it first shows.
// Kept in the pixmap cache. A null pixmap when the resource is missing or no such PPM.
QPixmap PpmPicture(const QString& resource);
// The image of a P6 PPM without comments, as our picture tool and ImageMagick write it: pointing into
// bytes, which must outlive it. A null image for anything else, or sides beyond 4096 pixels.
QImage ImageOfPpm(QByteArrayView bytes);

// A window icon drawn from an SVG file at the sizes window managers show. Given the scalable icon
// itself, the X11 platform draws it at up to 128 pixels before the window can show.
QIcon WindowIcon(const QString& svg);

} // namespace kw

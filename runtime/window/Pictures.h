#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>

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

// The sizes of a window icon that window managers show.
inline constexpr std::array<int, 5> kWindowIconSides = {16, 24, 32, 48, 64};

// The window icon `name` (":/icons/car18") from its PNGs at each of those sizes (":/icons/car18-16.png"
// and so on), which our picture tool draws from the SVG: drawing the SVG at the start took the SVG
// plugin and its renderer, and given the scalable icon itself the X11 platform drew it at up to 128
// pixels, all before the window could show.
QIcon WindowIcon(const QString& name);

} // namespace kw

#pragma once

#include <QPixmap>
#include <QString>

namespace kw {

// A PNG picture of the program's resources, read as PNG without asking Qt's image plugins whether one
// of them knows the file better (which loads every plugin). Kept in the pixmap cache like
// QPixmap(file). A null pixmap when the picture cannot be read.
QPixmap PngPicture(const QString& resource);

} // namespace kw

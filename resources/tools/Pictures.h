#pragma once

#include <QImage>

namespace kw::draw {

QImage DrawStartPicture();   // 385 x 262: motorway to the horizon, the title in stone capitals
QImage DrawSandstoneTile();  // 256 x 256, tiles: dark slate blue with light diagonal streaks
QImage DrawCalmBackground(); // 256 x 256, tiles: light and quiet, behind the logbook window
QImage DrawZoomCursor();     // 32 x 32 magnifier with a plus; hot spot 12, 14

} // namespace kw::draw

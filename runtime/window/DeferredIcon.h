#pragma once

#include <QIcon>
#include <QString>
#include <functional>

namespace kw {

// An icon made only when it is first drawn or measured, for icons that a window builds before it shows
// but whose making (an image plugin, an SVG renderer) need not delay the window.
QIcon DeferredIcon(std::function<QIcon()> make);
// The icon of a picture file (an SVG of the resources, say), read when first drawn.
QIcon DeferredIcon(const QString& file);

} // namespace kw

#pragma once

#include <QProxyStyle>

namespace kw {

// The platform's own style, except for the standard icons that every menu bar builds and hardly ever
// shows (its arrows for menus that do not fit): those are read the first time they are drawn. Reading
// them makes Qt try every image plugin it has, which costs the start more than the rest of the menu.
class DeferredIconStyle final : public QProxyStyle {
public:
    explicit DeferredIconStyle(const QString& baseKey);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace kw

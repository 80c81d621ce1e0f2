#include "runtime/window/DeferredIconStyle.h"

#include "runtime/window/DeferredIcon.h"

#include <QPointer>

namespace kw {

DeferredIconStyle::DeferredIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        return DeferredIcon([style = QPointer<QStyle>(baseStyle()), icon] {
            return style.isNull() ? QIcon() : style->standardIcon(icon);
        });
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace kw

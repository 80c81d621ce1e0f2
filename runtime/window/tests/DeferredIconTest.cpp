#include "runtime/window/DeferredIcon.h"

#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(DeferredIconTest, MadeOnceWhenFirstDrawnNotWhenBuilt) {
    int made = 0;
    const QIcon icon = DeferredIcon([&made] {
        ++made;
        QPixmap red(16, 16);
        red.fill(Qt::red);
        return QIcon(red);
    });
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0);

    const QImage drawn = icon.pixmap(16).toImage();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(drawn.pixelColor(8, 8), QColor(Qt::red));

    QImage canvas(16, 16, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    copy.paint(&painter, canvas.rect());
    painter.end();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(canvas.pixelColor(8, 8), QColor(Qt::red));
}

TEST(DeferredIconTest, AFileThatCannotBeReadDrawsNothing) {
    const QIcon icon = DeferredIcon(QStringLiteral(":/no/such/icon.svg"));
    EXPECT_TRUE(icon.pixmap(16).isNull());
}

} // namespace
} // namespace kw

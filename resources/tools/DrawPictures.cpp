// Writes the pictures, the zoom cursor and the window icons into the resources folder given as
// argument. With --sheet FILE it draws every icon and picture onto one sheet instead, to look at them
// side by side.
#include "Pictures.h"
#include "runtime/window/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

bool Save(const QImage& image, const QString& path) {
    if (image.save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The window icon `name` at each size window managers show, drawn from icons/`name`.svg as the program
// reads them: icons/`name`-16.png and so on.
bool WriteWindowIcon(const QDir& resources, const QString& name) {
    QSvgRenderer svg(resources.filePath(QStringLiteral("icons/%1.svg").arg(name)));
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read the icon %s\n", qPrintable(name));
        return false;
    }
    for (const int side : kw::kWindowIconSides) {
        QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        svg.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        if (!Save(icon, resources.filePath(QStringLiteral("icons/%1-%2.png").arg(name).arg(side))))
            return false;
    }
    return true;
}

int WriteResources(const QDir& resources) {
    using namespace kw::draw;
    const bool ok = Save(DrawStartPicture(), resources.filePath(QStringLiteral("pictures/start.png"))) &&
                    Save(DrawSandstoneTile(), resources.filePath(QStringLiteral("pictures/sandston.png"))) &&
                    Save(DrawCalmBackground(), resources.filePath(QStringLiteral("pictures/wizbck03.ppm"))) &&
                    Save(DrawZoomCursor(), resources.filePath(QStringLiteral("cursors/zoom.png"))) &&
                    WriteWindowIcon(resources, QStringLiteral("car18")) &&
                    WriteWindowIcon(resources, QStringLiteral("leer"));
    return ok ? 0 : 1;
}

int WriteSheet(const QDir& resources, const QString& file) {
    QImage sheet(900, 1180, QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    int x = 10;
    const QStringList svgs =
        QDir(resources.filePath(QStringLiteral("icons"))).entryList({QStringLiteral("*.svg")});
    for (const QString& name : svgs) {
        QSvgRenderer svg(resources.filePath(QStringLiteral("icons/") + name));
        svg.render(&painter, QRectF(x, 10, 64, 64));
        svg.render(&painter, QRectF(x, 80, 16, 16));
        svg.render(&painter, QRectF(x + 20, 80, 32, 32));
        painter.drawText(x, 130, name);
        x += 100;
    }
    painter.drawImage(10, 150, QImage(resources.filePath(QStringLiteral("pictures/start.png"))));
    painter.fillRect(QRect(410, 150, 480, 200),
                     QImage(resources.filePath(QStringLiteral("pictures/sandston.png"))));
    painter.fillRect(QRect(410, 360, 480, 200),
                     QImage(resources.filePath(QStringLiteral("pictures/wizbck03.ppm"))));
    const QImage cursor(resources.filePath(QStringLiteral("cursors/zoom.png")));
    painter.drawImage(QRect(10, 430, 128, 128), cursor);
    painter.drawImage(150, 430, cursor);
    painter.fillRect(QRect(200, 430, 64, 64), Qt::black);
    painter.drawImage(216, 446, cursor);
    painter.drawImage(QRect(10, 600, 770, 524),
                      QImage(resources.filePath(QStringLiteral("pictures/start.png"))));
    painter.end();
    return Save(sheet, file) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[2] == QStringLiteral("--sheet"))
        return WriteSheet(QDir(args[1]), args[3]);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: draw_pictures RESOURCES_FOLDER [--sheet FILE]\n");
        return 2;
    }
    return WriteResources(QDir(args[1]));
}

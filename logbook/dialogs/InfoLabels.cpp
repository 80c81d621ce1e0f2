#include "logbook/dialogs/InfoLabels.h"

#include "runtime/window/DialogUnits.h"
#include "runtime/window/Pictures.h"

#include <QLabel>
#include <QPixmap>

namespace kw {

QPixmap StartPicture() {
    return PngPicture(QStringLiteral(":/pictures/start.png"));
}

QLabel* AddInfoLabel(QWidget* parent, const DialogUnits& units, const InfoLabel& label) {
    auto* text = new QLabel(label.text, parent);
    text->setObjectName(QString::fromLatin1(label.objectName));
    QFont font = parent->font();
    font.setPointSize(label.pointSize);
    font.setBold(label.bold);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, label.colour);
    text->setPalette(palette);
    text->setAttribute(Qt::WA_TranslucentBackground);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->adjustSize();
    const QPoint at = units.ToPixels(QPoint(label.x, label.y));
    if (label.width > 0) {
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        text->setGeometry(at.x(), at.y(), units.XToPixels(label.width), text->height());
    } else {
        text->move(at);
    }
    return text;
}

} // namespace kw

#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QPixmap;
class QWidget;

namespace kw {

class DialogUnits;

// Texts the start info and the installation-info window share.
inline const QString kSlogan = QStringLiteral("die sinnvolle Fahrtenbuchhilfe");
inline const QString kVersionText = QStringLiteral("Version 2014");
inline const QColor kInfoGrey(128, 128, 128);

// The picture both info windows show.
QPixmap StartPicture();

struct InfoLabel {
    const char* objectName;
    QString text;
    int x = 0, y = 0; // dialog units
    int width = 0;    // dialog units; 0: as wide as the text, left-aligned; else centred in the width
    int pointSize = 10;
    bool bold = true;
    QColor colour = Qt::black;
};

// A transparent text at its place in dialog units of the parent's font; mouse clicks go through it to
// the window.
QLabel* AddInfoLabel(QWidget* parent, const DialogUnits& units, const InfoLabel& label);

} // namespace kw

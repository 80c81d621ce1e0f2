#include "installer/window/NoScriptWindow.h"

#include "installer/core/InstallNames.h"
#include "runtime/window/DialogUnits.h"
#include "runtime/window/EnterOnButtons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kw::installer {

NoScriptWindow::NoScriptWindow(const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("noScriptWindow"));
    setWindowTitle(QStringLiteral(" ")); // no caption, not even the program's name
    const QFont font(QStringLiteral("Arial"), 10);
    setFont(font);
    const DialogUnits units(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(224, 224, 240));
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(units.ToPixels(QSize(200, 115)));

    const QString program =
        QString::fromUtf8(ProgramFileName().data(), static_cast<qsizetype>(ProgramFileName().size()));
    const struct {
        int y;
        QString text;
    } lines[] = {
        {10, QStringLiteral("Diese Windowsversion erlaubt nicht die Aus-")},
        {20, QStringLiteral("führung eines Skriptes zur Erstellung einer")},
        {30, QStringLiteral("Verknüpfung (Startsymbol) auf dem Desktop.")},
        {55, QStringLiteral("Abhilfe: Erstelle im Windows-Explorer im Ordner")},
        {75, QStringLiteral("mit Mausrechtsklick auf die Datei \"%1\"").arg(program)},
        {85, QStringLiteral("eine Verknüpfung und ziehe diese auf den Desktop.")},
    };
    for (const auto& line : lines) {
        auto* label = new QLabel(line.text, this);
        label->move(units.ToPixels(QPoint(10, line.y)));
    }
    auto* folder = new QLabel(programFolder.left(kShownFolderCharacters), this);
    folder->setObjectName(QStringLiteral("programFolder"));
    QFont bold = font;
    bold.setBold(true);
    folder->setFont(bold);
    folder->setToolTip(programFolder);
    folder->move(units.ToPixels(QPoint(10, 65)));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    PlaceInUnits(ok, units, 80, 97, 40, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    LetEnterPressFocusedButton(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

} // namespace kw::installer

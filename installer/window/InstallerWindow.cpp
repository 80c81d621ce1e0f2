#include "installer/window/InstallerWindow.h"

#include "runtime/window/BevelPanel.h"
#include "runtime/window/EnterOnButtons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace kw::installer {
namespace {

const QColor kBackground(240, 240, 224);

QFont ArialOf(int pointSize, bool bold = false) {
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    return font;
}

BevelPanel* AddPanel(QWidget* parent, const DialogUnits& units, const QRect& rect, const QColor& fill,
                     BevelPanel::Bevel bevel, const QString& name) {
    auto* panel = new BevelPanel(parent);
    panel->setObjectName(name);
    panel->SetOuter(bevel, 1);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, fill);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    PlaceInUnits(panel, units, rect);
    return panel;
}

QPushButton* AddButton(QWidget* parent, const DialogUnits& units, int y, const QString& text,
                       const QString& name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    PlaceInUnits(button, units, 220, y, 70, 15);
    return button;
}

} // namespace

InstallerWindow::InstallerWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      units_(ArialOf(12)) {
    setObjectName(QStringLiteral("installerWindow"));
    setFont(ArialOf(12));
    // No caption; an empty title would make the window system show the program's name instead.
    setWindowTitle(QStringLiteral(" "));
    setWindowIcon(QIcon(QStringLiteral(":/icons/car18.svg")));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(units_.ToPixels(QSize(305, 200)));

    // Painted first so that the texts and buttons lie on them.
    buttonFrame_ = AddPanel(this, units_, QRect(212, 135, 86, 60), QColor(224, 224, 208),
                            BevelPanel::Bevel::Sunken, QStringLiteral("buttonFrame"));
    successFrame_ = AddPanel(this, units_, QRect(50, 90, 200, 20), QColor(255, 255, 240),
                             BevelPanel::Bevel::Raised, QStringLiteral("successFrame"));

    status_ = AddText(50, 60, 200, 12, Qt::AlignHCenter, QStringLiteral("status"));
    checkMark_ = new QLabel(this);
    checkMark_->setObjectName(QStringLiteral("checkMark"));
    checkMark_->setPixmap(QIcon(QStringLiteral(":/icons/check4.svg")).pixmap(32, 32));
    checkMark_->adjustSize();
    checkMark_->move(units_.ToPixels(QPoint(255, 66)));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    PlaceInUnits(progress_, units_, 50, 72, 200, 10);
    title_ = AddText(50, 10, 200, 14, Qt::AlignHCenter, QStringLiteral("title"));
    footer_ = AddText(1, 25, 300, 10, Qt::AlignHCenter, QStringLiteral("footer"));
    QPalette grey = footer_->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    footer_->setPalette(grey);
    footer_->setAutoFillBackground(true); // opaque, in the window's colour
    intro_ = AddText(5, 130, 205, 11, Qt::AlignLeft, QStringLiteral("intro"));
    folder_ = AddText(5, 140, 205, 12, Qt::AlignLeft, QStringLiteral("programFolder"));
    folder_->setFont(ArialOf(12, true));
    start_ =
        AddButton(this, units_, 140, QStringLiteral("Installation starten"), QStringLiteral("startButton"));
    change_ = AddButton(this, units_, 158, QStringLiteral("Ordner ändern"), QStringLiteral("changeButton"));
    change_->setToolTip(QStringLiteral("Ändert den Zielordner der Installation"));
    end_ = AddButton(this, units_, 176, QStringLiteral("Abbruch"), QStringLiteral("endButton"));
    successText_ = AddText(50, 95, 200, 14, Qt::AlignHCenter, QStringLiteral("successText"));
    successText_->setText(QStringLiteral("Alle Dateien sind erfolgreich installiert!"));
    QPalette blue = successText_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    successText_->setPalette(blue);

    for (QWidget* hidden : std::initializer_list<QWidget*>{checkMark_, intro_, folder_, buttonFrame_, start_,
                                                           change_, end_, successFrame_, successText_}) {
        hidden->hide();
    }
    LetEnterPressFocusedButton(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

QLabel* InstallerWindow::AddText(int x, int y, int width, int pointSize, Qt::Alignment alignment,
                                 const QString& name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    const QFont font = ArialOf(pointSize);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(
        QRect(units_.ToPixels(QPoint(x, y)), QSize(units_.XToPixels(width), QFontMetrics(font).height())));
    return label;
}

void InstallerWindow::SetTitle(const QString& text) {
    title_->setText(text);
}

void InstallerWindow::SetFooterLine(const QString& text) {
    footer_->setText(text);
}

void InstallerWindow::SetIntroText(const QString& text) {
    intro_->setText(text);
}

void InstallerWindow::SetStatus(const QString& text) {
    status_->setText(text);
}

void InstallerWindow::SetProgramFolder(const QString& folder) {
    folder_->setText(folder.left(kShownFolderCharacters));
    folder_->setToolTip(folder);
}

void InstallerWindow::SetProgress(int value) {
    if (progress_->value() == value) {
        return;
    }
    progress_->setValue(value);
    progress_->repaint();
}

void InstallerWindow::ShowReady() {
    for (QWidget* shown :
         std::initializer_list<QWidget*>{checkMark_, intro_, folder_, buttonFrame_, start_, change_, end_}) {
        shown->show();
    }
    start_->setDefault(true);
    start_->setFocus();
}

void InstallerWindow::ShowInstalling() {
    checkMark_->hide();
    progress_->setValue(0);
    SetStatus(QStringLiteral("Installationsverlauf"));
    repaint();
}

void InstallerWindow::ShowFinished() {
    checkMark_->show();
    successFrame_->show();
    successText_->show();
    start_->setEnabled(false);
    change_->setEnabled(false);
    end_->setText(QStringLiteral("Beenden"));
    start_->setDefault(false);
    end_->setDefault(true);
    end_->setFocus();
}

void InstallerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!opened_) {
        opened_ = true;
        emit Opened();
    }
}

void InstallerWindow::closeEvent(QCloseEvent* event) {
    // The procedure decides when the window goes; the close box only asks for it.
    event->ignore();
    emit CloseRequested();
}

} // namespace kw::installer

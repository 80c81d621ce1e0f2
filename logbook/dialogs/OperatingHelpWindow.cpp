#include "logbook/dialogs/OperatingHelpWindow.h"

#include "runtime/window/DialogUnits.h"
#include "runtime/window/Pictures.h"
#include "runtime/window/UserEvents.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <cmath>

namespace kw {
namespace {

QFont WindowFont() {
    return QFont(QStringLiteral("Arial"), 10);
}

QString InstructionsHtml() {
    QFile file(QStringLiteral(":/texts/bedienung.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<p>Die Bedienungsanleitung fehlt im Programm.</p>");
    return QString::fromUtf8(file.readAll());
}

} // namespace

OperatingHelpWindow::OperatingHelpWindow(QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner),
      page_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("OperatingHelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bedienung"));
    setWindowIcon(WindowIcon(QStringLiteral(":/icons/car18")));
    setFont(WindowFont());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(QSize(370, 250)));

    page_->setObjectName(QStringLiteral("instructions"));
    page_->setFrameShape(QFrame::NoFrame);
    page_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_->setBackgroundRole(QPalette::Window);
    PlaceInUnits(page_, units, 10, 10, 342, 230);

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("instructionsPicture"));
    const int pageWidth = page_->width() - page_->verticalScrollBar()->sizeHint().width();
    const QPixmap instructions = QPixmap::fromImage(RenderInstructions(pageWidth, devicePixelRatioF()));
    picture->setPixmap(instructions);
    picture->setFixedSize(instructions.deviceIndependentSize().toSize());
    page_->setWidget(picture);
}

QImage OperatingHelpWindow::RenderInstructions(int width, qreal devicePixelRatio) {
    QTextDocument document;
    document.setDefaultFont(WindowFont());
    document.setDocumentMargin(10);
    document.setHtml(InstructionsHtml());
    document.setTextWidth(width);
    const QSizeF size = document.size();
    QImage page(static_cast<int>(std::ceil(width * devicePixelRatio)),
                static_cast<int>(std::ceil(size.height() * devicePixelRatio)), QImage::Format_RGB32);
    page.setDevicePixelRatio(devicePixelRatio);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    document.drawContents(&painter);
    return page;
}

bool OperatingHelpWindow::event(QEvent* event) {
    if (IsUserEvent(event, UserEvent::CloseHelp)) {
        CloseForOwner();
        return true;
    }
    return QWidget::event(event);
}

void OperatingHelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void OperatingHelpWindow::closeEvent(QCloseEvent* event) {
    if (!closingForOwner_ && owner_ != nullptr)
        PostUserEvent(owner_, UserEvent::HelpClosed);
    event->accept();
}

void OperatingHelpWindow::CloseForOwner() {
    closingForOwner_ = true;
    // The owner's second close request must find no help window running, so it goes out once this
    // window is gone.
    if (owner_ != nullptr) {
        QWidget* owner = owner_;
        connect(this, &QObject::destroyed, owner, [owner] { QTimer::singleShot(0, owner, &QWidget::close); });
    }
    close();
}

OperatingHelpWindow* ShowOperatingHelp(QWidget* owner) {
    auto* window = new OperatingHelpWindow(owner);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    // Without a window manager nobody hands the new window the keyboard, and its Esc would reach
    // the logbook window instead.
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace kw

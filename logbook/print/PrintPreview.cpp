#include "logbook/print/PrintPreview.h"

#include "logbook/core/Notice.h"
#include "logbook/print/PreviewControls.h"
#include "runtime/report/Report.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace kw {

namespace {

// Positions in dialog units; zooming widens the page by kZoomWidth and moves the window left by
// kZoomMove, and back.
constexpr int kWindowWidth = 280;
constexpr int kWindowHeight = 334;
constexpr int kZoomWidth = 210;
constexpr int kZoomMove = 125;
constexpr QRect kZoomArea(7, 7, 210, 297);
constexpr QRect kSheet(7, 7, 212, 299);
constexpr QRect kPageImage(8, 8, 210, 297);
constexpr QRect kPrevious(226, 100, 34, 12);
constexpr QRect kNext(226, 120, 34, 12);
constexpr QRect kPrint(226, 160, 24, 20);
constexpr QRect kCancel(226, 200, 35, 20);
// In the zoomed view the page image's scroll bar stays outside the clickable area.
constexpr int kZoomedAreaWidth = 412;

QRect Widened(QRect rect, int width) {
    rect.setWidth(width);
    return rect;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& icon,
                        const QString& tip) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(icon));
    }
    button->setToolTip(tip);
    // The icon stands right of the text.
    button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

} // namespace

PrintPreview::PrintPreview(Report& report, QWidget* parent, NoticePresenter& notices)
    : QDialog(parent), report_(report), notices_(notices), units_(font()) {
    setObjectName(QStringLiteral("P17$WINVORSCHAU"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    // Both scroll bars for the content, for screens smaller than the window.
    window_ = new PagingScrollArea(this);
    window_->setObjectName(QStringLiteral("WindowContent"));
    window_->setFrameShape(QFrame::NoFrame);
    window_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window_);
    canvas_ = new PreviewBackground(nullptr);
    window_->setWidget(canvas_);

    sheet_ = new PreviewSheet(canvas_);
    sheet_->setObjectName(QStringLiteral("Sheet"));
    pageImage_ = new PagingScrollArea(canvas_);
    pageImage_->setObjectName(QStringLiteral("PageImage"));
    pageImage_->setFrameShape(QFrame::NoFrame);
    pageImage_->setFocusPolicy(Qt::NoFocus);
    pageImage_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageImage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page_ = new PreviewPage(nullptr);
    pageImage_->setWidget(page_);
    zoomArea_ = new PreviewZoomArea(canvas_);
    zoomArea_->setObjectName(QStringLiteral("ZoomArea"));
    zoomArea_->SetWheelTarget(pageImage_);

    previous_ = MakeButton(canvas_, "PreviousPage", QStringLiteral("Bild"),
                           QStringLiteral(":/icons/pgup.svg"), QStringLiteral("Vorherige Seite"));
    next_ = MakeButton(canvas_, "NextPage", QStringLiteral("Bild"), QStringLiteral(":/icons/pgdown.svg"),
                       QStringLiteral("Nächste Seite"));
    print_ = MakeButton(canvas_, "PrintPages", QString(), QStringLiteral(":/icons/exp_pri.svg"),
                        QStringLiteral("Vorschau ausdrucken"));
    cancel_ = MakeButton(canvas_, "Cancel", QStringLiteral("Abbruch"), QString(), QString());
    zoomArea_->raise();

    connect(zoomArea_, &PreviewZoomArea::clicked, this, &PrintPreview::ToggleZoom);
    connect(previous_, &QPushButton::clicked, this, &PrintPreview::PreviousPage);
    connect(next_, &QPushButton::clicked, this, &PrintPreview::NextPage);
    connect(print_, &QPushButton::clicked, this, &PrintPreview::PrintAllPages);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    Place(false);
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    ShowPage(1);
}

PrintPreview::~PrintPreview() = default;

int PrintPreview::PageCount() const {
    return int(report_.Pages().size());
}

bool PrintPreview::IsZoomed() const {
    return pageImage_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void PrintPreview::Place(bool zoomed) {
    const int shift = zoomed ? kZoomWidth : 0;
    const QSize window = units_.ToPixels(QSize(kWindowWidth + shift, kWindowHeight));
    canvas_->resize(window);
    resize(window);
    PlaceInUnits(sheet_, units_, Widened(kSheet, kSheet.width() + shift));
    PlaceInUnits(pageImage_, units_, Widened(kPageImage, kPageImage.width() + shift));
    PlaceInUnits(zoomArea_, units_, Widened(kZoomArea, zoomed ? kZoomedAreaWidth : kZoomArea.width()));
    PlaceInUnits(previous_, units_, kPrevious.translated(shift, 0));
    PlaceInUnits(next_, units_, kNext.translated(shift, 0));
    PlaceInUnits(print_, units_, kPrint.translated(shift, 0));
    PlaceInUnits(cancel_, units_, kCancel.translated(shift, 0));
    const int iconSide = print_->height() * 2 / 3;
    print_->setIconSize(QSize(iconSide, iconSide));

    pageImage_->setVerticalScrollBarPolicy(zoomed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (zoomed) {
        // The page as wide as the control beside its scroll bar, and as high as its proportions make it.
        const int width =
            pageImage_->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pageImage_);
        const QSizeF page = report_.PageSizeUnits();
        page_->resize(width, qRound(width * page.height() / page.width()));
    } else {
        page_->resize(pageImage_->size());
    }
}

void PrintPreview::ToggleZoom() {
    const bool zoom = !IsZoomed();
    Place(zoom);
    const int move = units_.XToPixels(kZoomMove);
    QDialog::move(pos() + QPoint(zoom ? -move : move, 0));
}

void PrintPreview::ShowPage(int page) {
    if (page < 1 || page > PageCount()) {
        return;
    }
    currentPage_ = page;
    page_->SetPage(&report_.Pages()[std::size_t(page - 1)], report_.PageSizeUnits());
}

void PrintPreview::PreviousPage() {
    if (currentPage_ > 1) {
        ShowPage(currentPage_ - 1);
    }
}

void PrintPreview::NextPage() {
    if (currentPage_ < PageCount()) {
        ShowPage(currentPage_ + 1);
    }
}

void PrintPreview::PrintAllPages() {
    page_->SetPage(nullptr, {});
    switch (report_.PrintAll()) {
    case PrintResult::Printed:
        printed_ = true;
        accept();
        return;
    case PrintResult::Cancelled:
        break;
    case PrintResult::Failed: {
        // A failed job keeps every page, so the user may try again, e.g. with another file.
        Notice notice = MiddleNotice("Der Druck ist fehlgeschlagen.");
        QPrinter* printer = report_.Printer();
        if (printer != nullptr && printer->outputFormat() == QPrinter::PdfFormat) {
            notice = MiddleNotice("Die PDF-Datei konnte nicht geschrieben werden:",
                                  QFileInfo(printer->outputFileName()).fileName().toStdString());
            printer->setOutputFileName(QString());
        }
        notices_.Show(notice);
        break;
    }
    }
    ShowPage(currentPage_);
}

void PrintPreview::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_PageUp && modifiers == Qt::NoModifier) {
        previous_->click();
        return;
    }
    if (event->key() == Qt::Key_PageDown && modifiers == Qt::NoModifier) {
        next_->click();
        return;
    }
    if (event->key() == Qt::Key_D && modifiers == Qt::AltModifier) {
        print_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowPrintPreview(QWidget* parent, Report& report, NoticePresenter& notices) {
    PrintPreview preview(report, parent, notices);
    preview.exec();
    return preview.PrintedFlag();
}

} // namespace kw

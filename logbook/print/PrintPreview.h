#pragma once

#include "runtime/window/DialogUnits.h"

#include <QDialog>

class QPushButton;
class QScrollArea;

namespace kw {

class NoticePresenter;
class Report;
class PreviewPage;
class PreviewZoomArea;

// The print preview P17$WINVORSCHAU: one page of the report at a time on a white sheet, paging, a zoom
// toggled by a click on the page, and the only way to the printer.
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // A failed print is told through `notices`.
    PrintPreview(Report& report, QWidget* parent, NoticePresenter& notices);
    ~PrintPreview() override;

    int CurrentPage() const { return currentPage_; }
    int PageCount() const;
    // Zoomed exactly when the page image shows its vertical scroll bar.
    bool IsZoomed() const;
    bool PrintedFlag() const { return printed_; }
    const DialogUnits& Units() const { return units_; }

    void ToggleZoom();
    void PreviousPage();
    void NextPage();
    void PrintAllPages();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPage(int page);
    void Place(bool zoomed);

    Report& report_;
    NoticePresenter& notices_;
    DialogUnits units_;
    int currentPage_ = 1;
    bool printed_ = false;
    QScrollArea* window_ = nullptr;
    QWidget* canvas_ = nullptr;
    PreviewZoomArea* zoomArea_ = nullptr;
    QWidget* sheet_ = nullptr;
    QScrollArea* pageImage_ = nullptr;
    PreviewPage* page_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the preview modal to its parent window and returns PrintedFlag: true when all pages went to the
// report's printer, false after "Abbruch" or the close box.
bool ShowPrintPreview(QWidget* parent, Report& report, NoticePresenter& notices);

} // namespace kw

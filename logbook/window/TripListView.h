#pragma once

#include "logbook/core/TripList.h"

#include <QTreeWidget>

class QAction;

namespace kw {

class DialogUnits;

// The year's list in the logbook window: seven columns with a line at each right border, one line
// per row of the TripList, in its order.
class TripListView final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TripListView(QWidget* parent = nullptr);

    // Sets the column widths, which the user may change afterwards. Needs the list's own width.
    void SetColumnWidths(const DialogUnits& units);
    void Show(const TripList& list);
    void SelectLastRow();
    // Selects the row and scrolls it into sight.
    void SelectRow(int row);
    // The index into the shown TripList of the selected row, -1 when none is selected.
    int SelectedRow() const;

    // The texts a row shows, column by column.
    static QStringList RowTexts(const TripListRow& row);

signals:
    // The selected row is to be taken out for changing: the left button's double-click, F2, or the
    // list's menu. Other double-clicks and Enter do nothing.
    void TakeOutRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The list's menu at a point of the viewport, with its one command ready for Enter.
    void ShowMenu(const QPoint& at);

    QAction* changeTrip_ = nullptr; // "Fahrt ändern", F2
};

} // namespace kw

#pragma once

#include "logbook/core/TripList.h"

#include <QTreeWidget>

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
    // The index into the shown TripList of the selected row, -1 when none is selected.
    int SelectedRow() const;

    // The texts a row shows, column by column.
    static QStringList RowTexts(const TripListRow& row);

signals:
    // Only the left button's double-click takes a row out; others do nothing.
    void LeftDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace kw

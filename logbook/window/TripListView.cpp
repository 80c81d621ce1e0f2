#include "logbook/window/TripListView.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "runtime/window/DialogUnits.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>

namespace kw {
namespace {

struct Column {
    int width; // dialog units
    Qt::Alignment alignment;
    const char* header;
};

const std::array<Column, 7> kColumns{{
    {40, Qt::AlignLeft, "Datum"},
    {33, Qt::AlignHCenter, "Start"},
    {33, Qt::AlignHCenter, "Ende"},
    {190, Qt::AlignLeft, "Text"},
    {32, Qt::AlignRight, "privat"},
    {32, Qt::AlignRight, "Geschäft"},
    {10, Qt::AlignLeft, ""},
}};

// Draws the line at the right border of every cell, so the columns read as a table.
class ColumnLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect& r = option.rect;
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->restore();
    }
};

QString Text(const char* field, std::size_t size) {
    return QString::fromStdString(Cp1252ToUtf8(TrimmedFixed(field, size)));
}

} // namespace

TripListView::TripListView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(static_cast<int>(kColumns.size()));
    QStringList headers;
    for (const Column& column : kColumns) {
        headers << QString::fromUtf8(column.header);
    }
    setHeaderLabels(headers);
    for (int i = 0; i < columnCount(); ++i) {
        headerItem()->setTextAlignment(i, kColumns[static_cast<std::size_t>(i)].alignment | Qt::AlignVCenter);
    }
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(4);
    header()->setSectionsMovable(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setItemDelegate(new ColumnLineDelegate(this));

    changeTrip_ = new QAction(QString::fromUtf8("Fahrt ändern"), this);
    changeTrip_->setObjectName(QStringLiteral("changeTripAction"));
    changeTrip_->setShortcut(QKeySequence(Qt::Key_F2));
    changeTrip_->setShortcutContext(Qt::WidgetShortcut);
    addAction(changeTrip_);
    connect(changeTrip_, &QAction::triggered, this, [this] {
        if (SelectedRow() >= 0) {
            emit TakeOutRequested();
        }
    });
}

void TripListView::SetColumnWidths(const DialogUnits& units) {
    int used = 0;
    for (int i = 0; i < columnCount(); ++i) {
        const int width = units.XToPixels(kColumns[static_cast<std::size_t>(i)].width);
        setColumnWidth(i, width);
        used += width;
    }
    // The last, always empty column gives up what the scroll bar takes, so that the list needs no
    // horizontal scroll bar until the user widens a column.
    const int inside = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    const int last = columnCount() - 1;
    const int over = used - inside;
    if (over > 0) {
        setColumnWidth(last, std::max(header()->minimumSectionSize(), columnWidth(last) - over));
    }
}

QStringList TripListView::RowTexts(const TripListRow& row) {
    return {
        QString::fromStdString(FormatDate(row.DATUM)),
        QString::fromStdString(FormatWhole(row.STARTKM)),
        QString::fromStdString(FormatWhole(row.ENDKM)),
        Text(row.TEXT1, sizeof row.TEXT1),
        QString::fromStdString(FormatWholeOrEmpty(row.KMPRIVAT)),
        QString::fromStdString(FormatWholeOrEmpty(row.KMGESCHAEFT)),
        QString::fromStdString(FormatWholeOrEmpty(row.TRENNER)),
    };
}

void TripListView::Show(const TripList& list) {
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(list.rows.size()));
    for (const TripListRow& row : list.rows) {
        auto* item = new QTreeWidgetItem(RowTexts(row));
        for (int i = 0; i < columnCount(); ++i) {
            item->setTextAlignment(i, kColumns[static_cast<std::size_t>(i)].alignment | Qt::AlignVCenter);
        }
        items.append(item);
    }
    addTopLevelItems(items);
}

void TripListView::SelectLastRow() {
    SelectRow(topLevelItemCount() - 1);
}

void TripListView::SelectRow(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

int TripListView::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void TripListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr) {
        emit TakeOutRequested();
    }
}

void TripListView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QPoint at = viewport()->mapFrom(this, event->pos());
        if (itemAt(at) == nullptr) {
            return;
        }
        ShowMenu(at);
        return;
    }
    // From the keyboard: below the selected row.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        const QRect row = visualItemRect(selected.first());
        ShowMenu(QPoint(row.left() + row.height(), row.bottom()));
    }
}

void TripListView::keyPressEvent(QKeyEvent* event) {
    // The keyboard's way to the menu on every platform; Windows sends a menu event of its own only for
    // a key the list has not taken.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        contextMenuEvent(&menuKey);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TripListView::ShowMenu(const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("tripListMenu"));
    menu.addAction(changeTrip_);
    menu.setActiveAction(changeTrip_);
    menu.exec(viewport()->mapToGlobal(at), changeTrip_);
}

} // namespace kw

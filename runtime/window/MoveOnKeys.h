#pragma once

#include <QHash>
#include <QObject>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace kw {

// The keys of an entry form, bound to its controls: Enter moves to the next control as Tab does, Up
// to the previous one as Shift+Tab does. Only the exact keys count (Shift+Enter stays Shift+Enter,
// keypad Enter is Enter). Held by the controls themselves, these keys never reach another window -
// a file dialog, a notice, a progress dialog - whichever control had the keyboard before it opened.
class MoveOnKeys final : public QObject {
    Q_OBJECT
public:
    explicit MoveOnKeys(QObject* parent = nullptr);

    void EnterMovesOn(QWidget* control);
    void UpMovesBack(QWidget* control);
    // Enter or Tab in the field's open completion list take the highlighted suggestion, or keep the
    // typed text when none is highlighted, close the list and then act on the field as they would
    // without the list.
    void CompletionListMovesOn(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Role { kEnterMovesOn = 1, kUpMovesBack = 2 };
    void Bind(QWidget* control, int role);
    // Closes the open list for Enter and Tab, with the highlighted suggestion in the field.
    bool TakeFromCompletionList(QAbstractItemView* list, QLineEdit* field, int code);

    QHash<const QObject*, int> roles_;
    QHash<const QObject*, QLineEdit*> listFields_; // completion list -> its field
};

} // namespace kw

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>

class QCoreApplication;
class QKeyEvent;
class QWidget;

namespace kw {

// The program's keyboard: the program-wide key substitution table and the alerted keys of each
// window, applied by an event filter on the application. Key codes as in KeyCodes.h.
//
// A pressed key whose code, modifiers included, equals a substituted code acts as the substituting
// key; other modifier combinations are left alone. A pressed alerted key (after substitution) does
// not reach the focused control; the keyboard emits AlertedKey for its window instead. The left and
// right mouse button can be alerted keys as well.
//
// main() creates one and installs it on the application; windows find it with Keyboard::Of.
class Keyboard final : public QObject {
    Q_OBJECT
public:
    explicit Keyboard(QObject* parent = nullptr);
    ~Keyboard() override;

    // Filters the application's events and makes this keyboard the one Of(app) returns.
    void Install(QCoreApplication* app);
    // The keyboard installed on the application; nullptr when none is.
    static Keyboard* Of(const QCoreApplication* app);

    void Substitute(int pressed, int actsAs);
    void ClearSubstitutions();
    // The code a pressed key acts as: its substitute, or the code itself.
    int Effective(int pressed) const;
    bool HasSubstitutions() const { return !substitutes_.isEmpty(); }

    void Alert(QWidget* window, int code);
    void RemoveAlerts(QWidget* window);
    bool IsAlerted(const QWidget* window, int code) const;

    // Removes every key substitution and every alerted key of the given current window.
    void ResetKeys(QWidget* currentWindow);
    // The standard keys of an entry window: F2 alerted, nothing substituted. Enter and Up that move
    // between the controls belong to the controls of the window (MoveOnKeys): a substitution here
    // would reach every window the program opens.
    void SetEntryKeys(QWidget* currentWindow);

signals:
    void AlertedKey(QWidget* window, int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ForgetWindow(QObject* window);

private:
    bool FilterKey(QWidget* receiver, QKeyEvent* event);
    bool FilterMouse(QWidget* receiver, QEvent* event);

    QHash<int, int> substitutes_;
    QHash<const QObject*, QSet<int>> alerts_;
    // Key events this keyboard sent in place of substituted ones, while they are delivered.
    QList<const QEvent*> sending_;
    QCoreApplication* app_ = nullptr;
};

// Controls carry their number as the dynamic property "controlNumber".
void SetControlNumber(QWidget* control, int number);
// The number of the control, or of the nearest enclosing widget in its window that has one
// (the inner edit of a spin box counts as the spin box); 0 when none has.
int ControlNumber(const QWidget* control);

// Calls `handler` with the code whenever an alerted key is pressed in `window`, for as long as the
// window lives.
void OnAlertedKey(Keyboard& keyboard, QWidget* window, std::function<void(int code)> handler);

} // namespace kw

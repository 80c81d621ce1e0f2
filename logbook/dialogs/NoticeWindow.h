#pragma once

#include "logbook/core/Notice.h"
#include "runtime/window/DialogUnits.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace kw {

// The notice window: modal, up to four centred lines, "OK" or "OK" and "Abbruch". True for "OK".
bool ShowNotice(const QString& a, const QString& b, const QString& c, const QString& d, bool middle,
                bool question, QWidget* parent = nullptr);

// The notice window as the logic's NoticePresenter.
class NoticeWindowPresenter final : public NoticePresenter {
public:
    explicit NoticeWindowPresenter(QWidget* parent = nullptr) : parent_(parent) {}
    bool Show(const Notice& notice) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
};

// The window ShowNotice shows, built and laid out but not yet shown. Its controls are named
// "panel", "innerPanel", "line1" to "line4", "ok" and "cancel" and carry their control numbers.
class NoticeWindow final : public QDialog {
    Q_OBJECT
public:
    // Each display line holds at most this many characters.
    static constexpr int kLineLength = 80;
    // A text longer than this, as passed, widens the window.
    static constexpr int kWidenAbove = 50;

    NoticeWindow(const QString& a, const QString& b, const QString& c, const QString& d, bool middle,
                 bool question, QWidget* parent = nullptr);

    // The four display lines as shown.
    QStringList Lines() const;
    bool Question() const { return question_; }
    bool Widened() const { return widened_; }
    const DialogUnits& Units() const { return units_; }

private:
    void BuildControls(const QStringList& lines);
    void PlaceOnScreen();

    bool question_;
    bool widened_;
    DialogUnits units_;
};

// One notice as the test seam saw it.
struct ShownNotice {
    QStringList lines;
    bool question = false;
    bool widened = false;
    bool answer = false;
};

// Lets tests answer notices without a person. Once armed by SetNextAnswers, ShowNotice still
// builds the window and sets the keys as usual, but instead of waiting for the user it takes the
// next scripted answer and logs the notice. With no answer left it takes "OK" for a plain notice
// and "Abbruch" for a question. Reset disarms it and clears the log.
class NoticeTestSeam {
public:
    static void SetNextAnswers(std::vector<bool> answers);
    static bool Armed();
    static const std::vector<ShownNotice>& Shown();
    static void Reset();

    // Used by ShowNotice.
    static bool Answer(const NoticeWindow& window);
};

} // namespace kw

#include "logbook/dialogs/NoticeWindow.h"

#include "runtime/window/BevelPanel.h"
#include "runtime/window/EnterOnButtons.h"
#include "runtime/window/Keyboard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <deque>

namespace kw {

namespace {

const QColor kBackground(80, 216, 255);
const QColor kOlive(128, 128, 64);

constexpr int kNormalWidth = 200;
constexpr int kWideWidth = 300;
constexpr int kHeight = 80;
constexpr int kButtonY = 55;
constexpr int kButtonHeight = 14;
// Room left and right of a button's text, in dialog units.
constexpr int kButtonPadding = 6;

QFont NoticeFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(12);
    return font;
}

QStringList DisplayLines(const QString& a, const QString& b, const QString& c, const QString& d,
                         bool middle) {
    QStringList lines = middle ? QStringList{QString(), a, b, QString()} : QStringList{a, b, c, d};
    for (QString& line : lines)
        line.truncate(NoticeWindow::kLineLength);
    return lines;
}

bool NeedsWidening(const QString& a, const QString& b, const QString& c, const QString& d) {
    return std::max({a.size(), b.size(), c.size(), d.size()}) > NoticeWindow::kWidenAbove;
}

struct SeamState {
    bool armed = false;
    std::deque<bool> answers;
    std::vector<ShownNotice> shown;
};

SeamState& Seam() {
    static SeamState state;
    return state;
}

} // namespace

NoticeWindow::NoticeWindow(const QString& a, const QString& b, const QString& c, const QString& d,
                           bool middle, bool question, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), question_(question),
      widened_(NeedsWidening(a, b, c, d)), units_(NoticeFont()) {
    setObjectName(QStringLiteral("P7$WIN"));
    setFont(NoticeFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);
    setAutoFillBackground(true);
    BuildControls(DisplayLines(a, b, c, d, middle));
    PlaceOnScreen();
}

void NoticeWindow::BuildControls(const QStringList& lines) {
    const int width = widened_ ? kWideWidth : kNormalWidth;
    const QPalette shades(kBackground);

    auto* panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setPalette(shades);
    panel->SetOuter(BevelPanel::Bevel::Raised, 6);
    PlaceInUnits(panel, units_, 0, 0, width, kHeight);

    auto* inner = new BevelPanel(this);
    inner->setObjectName(QStringLiteral("innerPanel"));
    inner->setPalette(shades);
    inner->SetOuter(BevelPanel::Bevel::Sunken, 2);
    inner->SetInner(BevelPanel::Bevel::Raised, 1);
    PlaceInUnits(inner, units_, 7, 6, width - 14, 68);

    SetControlNumber(panel, 1);
    SetControlNumber(inner, 2);

    for (int i = 0; i < 4; ++i) {
        auto* line = new QLabel(lines.value(i), this);
        line->setObjectName(QStringLiteral("line%1").arg(i + 1));
        line->setAlignment(Qt::AlignCenter);
        line->setTextFormat(Qt::PlainText);
        if (i >= 2) {
            QPalette olive = line->palette();
            olive.setColor(QPalette::WindowText, kOlive);
            line->setPalette(olive);
        }
        PlaceInUnits(line, units_, 1, 10 * (i + 1), width, 8);
        SetControlNumber(line, 3 + i);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    const int okWidth =
        units_.XFromPixels(QFontMetrics(font()).horizontalAdvance(ok->text())) + 2 * kButtonPadding;
    const int okX = question_ ? (widened_ ? 55 : 35) : (widened_ ? 140 : 90);
    PlaceInUnits(ok, units_, okX, kButtonY, okWidth, kButtonHeight);
    SetControlNumber(ok, 7);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* cancel = new QPushButton(QIcon(QStringLiteral(":/icons/esc.svg")), QStringLiteral("Abbruch"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    PlaceInUnits(cancel, units_, widened_ ? 165 : 125, kButtonY, 50, kButtonHeight);
    SetControlNumber(cancel, 8);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    cancel->setVisible(question_);

    ok->setFocus();
    LetEnterPressFocusedButton(this);
    setFixedSize(units_.ToPixels(QSize(width, kHeight)));
}

void NoticeWindow::PlaceOnScreen() {
    // Centred as the narrow window; a widened one reaches 50 units further to each side.
    const QSize narrow = units_.ToPixels(QSize(kNormalWidth, kHeight));
    QRect area;
    if (parentWidget() != nullptr)
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QPoint topLeft = area.center() - QPoint(narrow.width() / 2, narrow.height() / 2);
    if (widened_)
        topLeft.rx() -= units_.XToPixels((kWideWidth - kNormalWidth) / 2);
    move(topLeft);
}

QStringList NoticeWindow::Lines() const {
    QStringList lines;
    for (int i = 1; i <= 4; ++i) {
        const auto* line = findChild<QLabel*>(QStringLiteral("line%1").arg(i));
        lines.append(line != nullptr ? line->text() : QString());
    }
    return lines;
}

void NoticeTestSeam::SetNextAnswers(std::vector<bool> answers) {
    SeamState& seam = Seam();
    seam.armed = true;
    seam.answers.insert(seam.answers.end(), answers.begin(), answers.end());
}

bool NoticeTestSeam::Armed() {
    return Seam().armed;
}

const std::vector<ShownNotice>& NoticeTestSeam::Shown() {
    return Seam().shown;
}

void NoticeTestSeam::Reset() {
    Seam() = SeamState();
}

bool NoticeTestSeam::Answer(const NoticeWindow& window) {
    SeamState& seam = Seam();
    bool answer = !window.Question();
    if (!seam.answers.empty()) {
        answer = seam.answers.front();
        seam.answers.pop_front();
    }
    seam.shown.push_back({window.Lines(), window.Question(), window.Widened(), answer});
    return answer;
}

bool ShowNotice(const QString& a, const QString& b, const QString& c, const QString& d, bool middle,
                bool question, QWidget* parent) {
    QPointer<NoticeWindow> window = new NoticeWindow(a, b, c, d, middle, question, parent);
    // Before the notice is shown the caller's window is still the current one: it loses its alerted
    // keys, and no substitution keeps Enter from pressing "OK".
    QWidget* caller = parent != nullptr ? parent->window() : QApplication::activeWindow();
    if (Keyboard* keyboard = Keyboard::Of(qApp))
        keyboard->ResetKeys(caller);

    bool answer = false;
    if (NoticeTestSeam::Armed()) {
        answer = NoticeTestSeam::Answer(*window);
    } else {
        window->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        answer = window->exec() == QDialog::Accepted;
    }

    if (Keyboard* keyboard = Keyboard::Of(qApp))
        keyboard->SetEntryKeys(window.data());
    delete window.data();
    return answer;
}

bool NoticeWindowPresenter::Show(const Notice& notice) {
    return ShowNotice(QString::fromStdString(notice.a), QString::fromStdString(notice.b),
                      QString::fromStdString(notice.c), QString::fromStdString(notice.d), notice.middle,
                      notice.question, parent_);
}

} // namespace kw

// The readability pass on slow media: the window is drawn and answers its close box while it reads.
#include "installer/window/tests/InstallerFixture.h"

#include <QEvent>
#include <QProgressBar>
#include <chrono>
#include <set>
#include <string>

namespace kw::installer {
namespace {

namespace fs = std::filesystem;

// Records which of the watched controls were painted before the window was ready, and the values the
// progress bar showed then.
class PaintLog final : public QObject {
public:
    PaintLog(QProgressBar* bar, const bool& ready) : bar_(bar), ready_(ready) {}

    std::set<std::string> paintedWhileChecking;
    std::vector<int> barValuesWhileChecking;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !ready_) {
            paintedWhileChecking.insert(watched->objectName().toStdString());
            if (watched == bar_ &&
                (barValuesWhileChecking.empty() || barValuesWhileChecking.back() != bar_->value())) {
                barValuesWhileChecking.push_back(bar_->value());
            }
        }
        return false;
    }

private:
    QProgressBar* bar_;
    const bool& ready_;
};

TEST_F(InstallerWindowTest, WhileCheckingTheWindowIsDrawnAndItsCloseBoxEndsThePass) {
    // Twenty blocks, each slower than the slice after which the window gets its turn.
    WriteInstaller("#!/bin/sh\n" + std::string(20 * 512, 'k'));
    InstallerSetup setup = Setup();
    setup.checkBlockDelay = std::chrono::milliseconds(20);
    InstallProcedure procedure(*system_, setup);
    bool ready = false;
    QObject::connect(&procedure, &InstallProcedure::Ready, &procedure, [&] {
        ready = true;
        procedure.Leave(false);
    });
    auto* bar = static_cast<QProgressBar*>(Control(procedure, "progress"));
    PaintLog log(bar, ready);
    for (const char* name : {"title", "footer", "status", "progress"}) {
        Control(procedure, name)->installEventFilter(&log);
    }
    // Halfway through, the user closes the window, as with the close box.
    bool closed = false;
    QObject::connect(bar, &QProgressBar::valueChanged, &procedure, [&](int value) {
        if (value >= 50 && !closed) {
            closed = true;
            QTimer::singleShot(0, procedure.Window(), &QWidget::close);
        }
    });

    EXPECT_EQ(procedure.Run(), 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ready);
    EXPECT_EQ(log.paintedWhileChecking, (std::set<std::string>{"title", "footer", "status", "progress"}));
    // The bar moved on screen, and the pass stopped when the window was closed.
    ASSERT_GE(log.barValuesWhileChecking.size(), 3u);
    EXPECT_TRUE(std::is_sorted(log.barValuesWhileChecking.begin(), log.barValuesWhileChecking.end()));
    EXPECT_GT(log.barValuesWhileChecking[1], 0);
    EXPECT_LT(bar->value(), 90);
    EXPECT_TRUE(InstallerTestSeam::Log().empty());
    EXPECT_FALSE(fs::exists(ProgramFolder()));
}

} // namespace
} // namespace kw::installer

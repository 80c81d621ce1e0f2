#include "runtime/window/StartMeasure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <fstream>

namespace kw {
namespace {

class ExposeMark final : public QObject {
public:
    ExposeMark(QWindow& window, QString file) : QObject(&window), file_(std::move(file)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::ofstream(file_.toStdString())
                << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() << '\n';
            watched->removeEventFilter(this);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    QString file_;
};

} // namespace

void EndWhenFirstExposedIfMeasured(QWidget& window) {
    const QString file = qEnvironmentVariable("KILOMETERWART_MEASURE_SHOWN");
    QWindow* handle = window.windowHandle();
    if (file.isEmpty() || handle == nullptr) {
        return;
    }
    handle->installEventFilter(new ExposeMark(*handle, file));
}

} // namespace kw

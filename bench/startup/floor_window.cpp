// The floor of the start measurement: a bare Qt Widgets program showing one window of the logbook
// window's size. It marks the first expose exactly as Kilometerwart does under KILOMETERWART_MEASURE_SHOWN
// (the variable names the file for the time, in nanoseconds since 1970) and ends; it uses nothing of
// Kilometer-Wart.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <fstream>

namespace {

class ExposeMark final : public QObject {
public:
    explicit ExposeMark(QString file) : file_(std::move(file)) {}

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

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fahrtenbuch"));
    window.resize(800, 600);
    window.show();
    ExposeMark mark(qEnvironmentVariable("KILOMETERWART_MEASURE_SHOWN"));
    if (!qEnvironmentVariableIsEmpty("KILOMETERWART_MEASURE_SHOWN") && window.windowHandle() != nullptr) {
        window.windowHandle()->installEventFilter(&mark);
    }
    return QApplication::exec();
}

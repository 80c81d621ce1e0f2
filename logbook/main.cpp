#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kilometer-Wart"));
    window.show();
    return app.exec() == 0 ? 0 : 0;
}

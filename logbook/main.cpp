#include "logbook/App.h"
#include "runtime/window/GermanQtTexts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kw::InstallGermanQtTexts();
    return kw::RunProgram();
}

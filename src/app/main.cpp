#include <QApplication>
#include <QMainWindow>

#include "mainwindow/theme.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vessamoor"));
    QApplication::setOrganizationName(QStringLiteral("Vessamoor"));
    Theme::registerFonts();
    Theme::apply(app);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vessamoor"));
    window.resize(1360, 860);
    window.show();
    return QApplication::exec();
}

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vessamoor"));
    QApplication::setOrganizationName(QStringLiteral("Vessamoor"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vessamoor"));
    window.resize(1360, 860);
    window.show();
    return QApplication::exec();
}

#include "runner/app_library.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belmiq"));
    QApplication::setOrganizationName(QStringLiteral("Belmiq"));

    belmiq::engine::AppHost window;
    window.setWindowTitle(QStringLiteral("Belmiq"));
    window.resize(1280, 800);

    belmiq::runner::AppLibrary app(QApplication::applicationDirPath());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!app.load() || !app.start(arguments, &window)) {
        QMessageBox::critical(nullptr, QStringLiteral("Belmiq"),
                              QStringLiteral("Belmiq could not start: ") + app.errorString());
        return 1;
    }
    window.show();
    return QApplication::exec();
}

#include "runner/app_library.h"
#include "runner/link_forwarder.h"
#include "runner/single_instance.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belmiq"));
    QApplication::setOrganizationName(QStringLiteral("Belmiq"));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    // A second launch (a link opened while the app runs) hands its arguments over and ends.
    belmiq::runner::SingleInstance instance(belmiq::runner::SingleInstance::defaultName());
    if (instance.handOver(arguments))
        return 0;
    instance.listen();

    belmiq::engine::AppHost window;
    window.setWindowTitle(QStringLiteral("Belmiq"));
    window.resize(1280, 800);

    belmiq::runner::LinkForwarder links(QStringLiteral("belmiq/deep_links"));
    QObject::connect(&instance, &belmiq::runner::SingleInstance::argumentsReceived, &window,
                     [&links, &window](const QStringList& later) {
                         links.forward(later);
                         window.show();
                         window.raise();
                         window.activateWindow();
                     });

    belmiq::runner::AppLibrary app(QApplication::applicationDirPath());
    if (!app.load() || !app.start(arguments, &window)) {
        QMessageBox::critical(nullptr, QStringLiteral("Belmiq"),
                              QStringLiteral("Belmiq could not start: ") + app.errorString());
        return 1;
    }
    window.show();
    return QApplication::exec();
}

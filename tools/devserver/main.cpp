#include "tools/devserver/dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("belmiq-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the Belmiq core and community servers."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(application);

    bool portValid = false;
    const uint port = parser.value(portOption).toUInt(&portValid);
    if (!portValid || port > 65535) {
        std::fprintf(stderr, "belmiq-devserver: invalid port\n");
        return 2;
    }

    belmiq::devserver::DevServer server;
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "belmiq-devserver: cannot listen on port %u\n", port);
        return 1;
    }
    // Tests and scripts read this line to learn the address.
    std::printf("belmiq-devserver listening on %s\n", qPrintable(server.url().toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

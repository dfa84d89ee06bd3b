// The client process of every two-client test: the app as users run it, driven through its
// home screen (see AppDriver), with the screen readers of the features the tests look at.

#include "tests/features/direct_messages/e2e_driver/dm_screen_reader.h"
#include "tests/features/friends/e2e_driver/friends_screen_reader.h"
#include "tests/support/app_driver.h"
#include "tests/support/driver_main.h"

#include <QApplication>

int main(int argc, char** argv) {
    using namespace belmiq::testing;
    // The offscreen platform's own screen is 800 by 600, where the home screen takes its narrow
    // layout; the window the runner opens fits a desktop screen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" BELMIQ_OFFSCREEN_DESKTOP);
    return runDriverProcess(argc, argv, "belmiq_app_driver", [](const QString& server) {
        AppDriver driver(QUrl(server),
                         {{"friends", readFriendsScreen}, {"dm", readDmScreen}, {"e2ee", readE2eeFlows}});
        return QApplication::exec();
    });
}

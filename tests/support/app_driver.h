#pragma once

#include "core/utils/json.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace belmiq::runner {
class TopLevelWindow;
class AppLibrary;
class LinkForwarder;
class SingleInstance;
} // namespace belmiq::runner

namespace belmiq::testing {

class XTestKeyboard;

// The client side of a two-client test (the test side is DriverProcess): the app booted as the
// runner boots it, in a top-level window, over a restored session, holding the single-instance
// lock that later launches hand their links to, and driven from the home screen with real input
// only. Commands, one a line on stdin:
//   signin <access token> <refresh token>   stores the pair as the app's session store keeps
//                                           it, then boots; {"ready": user id} once the home
//                                           screen shows
//   boot                                    boots without a session: the sign-in screen, from
//                                           where the user signs in ({"ready"} as above)
//   click <name>                            the shown widget of that objectName, at its centre
//                                           or, while that is covered, its first free point
//   click-right <name>                      the same with the right button (a context menu)
//   click-at <name> <x> <y>                 a point of it, in its own coordinates
//   click-row <list> <row key>              a row of a painted list (see shownRowOf)
//   click-right-row <list> <row key>        the same with the right button (a row's menu)
//   hover-row <list> <row key>              the pointer onto such a row, left resting there
//   drag-row <list> <row key> <row key>     the first row pressed, dragged onto the second, released
//   click-hotspot <list> <row key> <spot>   an action spot of a RowListView's row
//   click-text <name> <text...>             the middle of where the widget draws that text, looked
//                                           up as the pointer goes (a row that moved is followed)
//   click-segment <name> <index>            a segment of a segmented tab bar, or a tab of a tab bar
//   click-menu <name> <entry text...>       the entry of an open menu that reads that text
//   type <name> <text...>                   a click into the field, then the text typed
//   key <key>                               a key to the focus ("Return", "Escape", "Ctrl+V"),
//                                           named by the keycode of the X keyboard of $DISPLAY
//                                           where the client has one (as the X desktop hands
//                                           keys to the app)
//   desktop-key <key> down|up               the key pressed or released on the X keyboard of
//                                           $DISPLAY (XTest) while another program has the
//                                           focus: what the app's system-wide keys watch
//   drop <name> <path...>                   files dragged from the desktop onto the widget's centre
//   copy-image <path>                       another program puts the picture on the clipboard
//   copy-text <path>                        another program puts the file's text on the clipboard
//   launch <argument...>                    the app launched again on this machine (a link
//                                           opened in the browser): a later runner, which hands
//                                           its links to this one and ends; an error unless it
//                                           ends with status 0
//   resize <width> <height>                 the window's edge dragged until it has that size
//   report                                  the state now, even when unchanged
//   reports off|on                          stops and starts the reading of the screens that
//                                           sends changed states (a benchmark measures the app
//                                           without it; "report" still answers)
//   quit
// A click lands only where its target is on top and enabled: a command whose target is not
// shown yet, is covered (a view still fading out) or disabled, waits for it a while, and the
// commands after it wait their turn. A click that opens a modal dialog (the file picker) is done once the
// dialog closes: the commands after it go to the dialog. A key pressed while no window is active
// (the focused one closed) first activates the window that one stood over, as a desktop does.
// The state goes out whenever it changes: {"screen", "notice", "input_ms": {command: the
// wall-clock ms its input was given at, for the latest of each}} and, under its key, what each
// screen reader reads (null while its screen is not shown).
class AppDriver : public QObject {
public:
    using ScreenReader = std::function<Json(QWidget& window)>;
    static constexpr int kFindMs = 10000;

    AppDriver(QUrl server, std::vector<std::pair<std::string, ScreenReader>> readers);
    ~AppDriver() override;

private:
    enum class Outcome { done, notYet, failed };

    QCoro::Task<> signIn(QString access, QString refresh);
    void boot();
    void enqueue(const QString& line);
    void runNext();
    Outcome run(const QStringList& words, const QString& line);
    Outcome click(const QStringList& words);
    Outcome hoverRow(const QStringList& words);
    Outcome drop(const QStringList& words);
    Outcome dragRow(const QStringList& words);
    Outcome desktopKey(const QStringList& words);
    quint32 scanCodeOf(const QString& key) const;
    void launchAgain(const QStringList& arguments);
    Outcome notYet(const QString& why);
    void report(bool always);
    void quit();

    QUrl _server;
    std::vector<std::pair<std::string, ScreenReader>> _readers;
    std::unique_ptr<runner::TopLevelWindow> _window;
    std::unique_ptr<runner::AppLibrary> _library;
    std::unique_ptr<runner::SingleInstance> _instance;
    std::unique_ptr<runner::LinkForwarder> _links;
    std::unique_ptr<XTestKeyboard> _desktopKeyboard; // null without an X display
    QString _userId;
    std::deque<QString> _commands;
    QElapsedTimer _waiting; // since the command at the front first had to wait
    QString _why;           // what the command waits for
    QTimer _retry;
    bool _running = false;             // a command is being run
    int _loopLevelOfRunning = 0;       // the event loops nested when it started
    QPointer<QWidget> _modalOfRunning; // the modal dialog or menu shown when it started
    QPointer<QWindow> _underFocus;     // the window the focused one stands over
    QTimer _poll;
    Json _inputMs = Json::object();
    Json _lastReported;
};

} // namespace belmiq::testing

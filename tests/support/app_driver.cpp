#include "tests/support/app_driver.h"

#include "core/api/token_manager.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "runner/app_library.h"
#include "runner/link_forwarder.h"
#include "runner/native_plugins.h"
#include "runner/single_instance.h"
#include "runner/top_level_window.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/segmented_tabs.h"
#include "tests/support/driver_side.h"
#include "tests/support/painted_text.h"
#include "tests/support/sealed_environment.h"
#include "tests/support/shown_row.h"
#include "tests/support/user_input.h"
#include "tests/support/xtest_keyboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabBar>
#include <QThread>
#include <optional>
#include <utility>

namespace belmiq::testing {

namespace {

constexpr int kRetryMs = 50;
constexpr int kPollMs = 50;

// A command as the report names it: a sign-in's tokens stay out of the output.
std::string reported(const QString& line) {
    return (line.startsWith(QLatin1String("signin ")) ? QStringLiteral("signin") : line).toStdString();
}

// A user scrolls to what they want to click: every scroll area around `widget` brings it into view.
void scrollIntoView(QWidget& widget) {
    for (QWidget* around = widget.parentWidget(); around; around = around->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(around);
            area && area->widget() && area->widget()->isAncestorOf(&widget))
            area->ensureWidgetVisible(&widget);
}

// A point of the row that is none of its action spots, where the pointer rests before it moves
// onto one.
std::optional<QPoint> restingPointOf(RowListView& list, const QString& key) {
    const QRect row = list.rowRect(key);
    const int index = list.indexOf(key);
    for (int x = row.left() + 2; x < row.right(); x += 4) {
        const QPoint point(x, row.center().y());
        bool onSpot = false;
        for (const RowHotspot& spot : list.rows()[index].hotspots)
            onSpot = onSpot || list.hotspotRect(key, spot.id).contains(point);
        if (!onSpot)
            return point;
    }
    return std::nullopt;
}

} // namespace

AppDriver::AppDriver(QUrl server, std::vector<std::pair<std::string, ScreenReader>> readers)
    : _server(std::move(server))
    , _readers(std::move(readers)) {
    SealedEnvironment::pointTheAppAt(_server);
    new DriverCommands([this](const QString& line) { enqueue(line); }, this);
    if (const QByteArray display = qgetenv("DISPLAY"); !display.isEmpty()) {
        _desktopKeyboard = std::make_unique<XTestKeyboard>(display);
        if (!_desktopKeyboard->ready())
            _desktopKeyboard.reset();
    }
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, &AppDriver::runNext);
    // Painted rows and notices change without a signal a driver could follow: look often.
    connect(&_poll, &QTimer::timeout, this, [this] { report(false); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused)
            _underFocus = focused->transientParent();
    });
}

AppDriver::~AppDriver() = default;

QCoro::Task<> AppDriver::signIn(QString access, QString refresh) {
    {
        // Stored where the boot's session restore reads it, as a sign-in would have left it.
        TokenManager saving;
        saving.init(_server.toString(QUrl::StripTrailingSlash));
        QCoro::Task<> storing = saving.setTokens(access, refresh);
        co_await std::move(storing);
    }
    boot();
}

void AppDriver::boot() {
    _window = std::make_unique<runner::TopLevelWindow>();
    _window->open(QStringLiteral("Belmiq"), QPoint(10, 10), QSize(1280, 720));
    // As the runner does: this process is the one running app, and a later launch's links reach
    // the app through the deep-link channel while the window comes forward.
    _instance = std::make_unique<runner::SingleInstance>(runner::SingleInstance::defaultFolder());
    _links =
        std::make_unique<runner::LinkForwarder>(QString::fromLatin1(runner::NativePlugins::kLinkChannel));
    if (_instance->claim() && _instance->listen())
        connect(_instance.get(), &runner::SingleInstance::activationRequested, this,
                [this](const QStringList& links) {
                    _links->forward(links);
                    _window->comeForward();
                });
    else
        emitDriverLine({{"error", "the single-instance lock is not this client's"}});
    // As the runner does: the window shows with the app's first view.
    connect(
        _window.get(), &engine::AppHost::rootViewChanged, _window.get(),
        [this] {
            _window->show();
            _window->activateWindow();
        },
        Qt::SingleShotConnection);
    _library = std::make_unique<runner::AppLibrary>(QCoreApplication::applicationDirPath());
    if (!_library->load() || !_library->start({}, _window.get())) {
        emitDriverLine({{"error", "the app did not start: " + _library->errorString().toStdString()}});
        QCoreApplication::exit(1);
        return;
    }
    _poll.start(kPollMs);
}

void AppDriver::enqueue(const QString& line) {
    _commands.push_back(line);
    // Run from the event loop, not from inside the read of stdin, so a command that opens a
    // modal dialog leaves the reading of the next ones free.
    if (!_retry.isActive())
        _retry.start(0);
}

namespace {

// What holds a command's input loop: an open menu (its exec loop) or the modal dialog on top;
// with both open, the menu only when it belongs to the dialog, else the dialog opened over it.
QWidget* holdingWidget() {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (!popup || !modal)
        return popup ? popup : modal;
    for (QWidget* owner = popup->parentWidget(); owner; owner = owner->parentWidget())
        if (owner == modal)
            return popup;
    return modal;
}

} // namespace

void AppDriver::runNext() {
    // Input events let the event loop run, and this with it: a command waits for the one
    // running, unless that one opened a modal dialog (a file picker) or a menu whose loop holds
    // it until it closes; the commands after it then run in the dialog or the menu. A dialog
    // without a loop of its own that shows meanwhile (one a reply opened) holds nothing: the
    // running command goes on, and the next one after it.
    if (_running && (QThread::currentThread()->loopLevel() <= _loopLevelOfRunning ||
                     holdingWidget() == _modalOfRunning)) {
        if (!_commands.empty())
            _retry.start(kRetryMs);
        return;
    }
    const bool outerRunning = std::exchange(_running, true);
    const QPointer<QWidget> outerModal = _modalOfRunning;
    const int outerLoopLevel = _loopLevelOfRunning;
    const auto restore = qScopeGuard([&] {
        _running = outerRunning;
        _modalOfRunning = outerModal;
        _loopLevelOfRunning = outerLoopLevel;
    });
    while (!_commands.empty()) {
        const QString line = _commands.front();
        _commands.pop_front();
        if (!_commands.empty())
            _retry.start(0);
        // What holds each command when it starts: a dialog that the command before it opened
        // holds this one, and only a newer one, in a loop of its own, lets the next run.
        _modalOfRunning = holdingWidget();
        _loopLevelOfRunning = QThread::currentThread()->loopLevel();
        // Before the input: its handlers run inside the click, and what they take counts.
        const qint64 givenAtMs = QDateTime::currentMSecsSinceEpoch();
        const Outcome outcome = run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), line);
        if (outcome == Outcome::notYet && !_waiting.isValid())
            _waiting.start();
        if (outcome == Outcome::notYet && _waiting.elapsed() < kFindMs) {
            _commands.push_front(line);
            _retry.start(kRetryMs);
            return;
        }
        if (outcome == Outcome::done)
            _inputMs[reported(line)] = givenAtMs;
        if (outcome == Outcome::notYet)
            emitDriverLine({{"error", "gave up on: " + reported(line) + " (" + _why.toStdString() + ")"}});
        else if (outcome == Outcome::failed)
            emitDriverLine({{"error", "cannot run: " + reported(line)}});
        _waiting.invalidate();
    }
}

AppDriver::Outcome AppDriver::run(const QStringList& words, const QString& line) {
    const QString verb = words.value(0);
    if (verb == u"signin" && words.size() == 3 && !_window) {
        spawn(signIn(words[1], words[2]), this, QStringLiteral("signing in"));
        return Outcome::done;
    }
    if (verb == u"boot" && words.size() == 1 && !_window) {
        boot();
        return Outcome::done;
    }
    if (verb == u"quit") {
        quit();
        return Outcome::done;
    }
    if (!_window)
        return Outcome::failed;
    if (verb.startsWith(u"click"))
        return click(words);
    if (verb == u"type" && words.size() >= 2) {
        QWidget* field = shownWidget(words[1]);
        if (!field)
            return notYet(QStringLiteral("not shown"));
        // The click may close what holds the field (a later command run while it was pressed).
        const QPointer<QWidget> target(field);
        const std::optional<QPoint> point = field->isVisible() ? reachablePointOf(*field) : std::nullopt;
        if (!point || !clickAt(*field, *point))
            return notYet(target ? QStringLiteral("covered by ") +
                                       describeWidgetAt(*field, field->rect().center())
                                 : QStringLiteral("gone while clicked"));
        if (QApplication::focusWidget() != field && !field->isAncestorOf(QApplication::focusWidget()))
            return notYet(QStringLiteral("did not take the focus, which ") +
                          (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                       : QStringLiteral("nothing")) +
                          QStringLiteral(" has"));
        const QString text = line.section(QLatin1Char(' '), 2);
        return typeIntoFocus(text) ? Outcome::done : Outcome::failed;
    }
    if (verb == u"key" && words.size() == 2) {
        // The offscreen platform has no window manager: a focused window that closes leaves no
        // window active, where a desktop activates the one it stood over (the settings dialog
        // under its file dialog).
        if (!QGuiApplication::focusWindow() && _underFocus && _underFocus->isVisible()) {
            _underFocus->requestActivate();
            return notYet(QStringLiteral("the window under the closed one is being activated"));
        }
        // A dialog that just opened takes the keys once its window has the focus, as a user
        // waits for it to show before typing.
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (modal && !QApplication::activePopupWidget() && focus->window() != modal))
            return notYet(QStringLiteral("the keyboard focus is not in the window shown on top"));
        return pressKey(words[1], scanCodeOf(words[1])) ? Outcome::done : Outcome::failed;
    }
    if (verb == u"desktop-key" && words.size() == 3)
        return desktopKey(words);
    if (verb == u"hover-row" && words.size() == 3)
        return hoverRow(words);
    if (verb == u"drop" && words.size() >= 3)
        return drop(words);
    if (verb == u"drag-row" && words.size() == 4)
        return dragRow(words);
    if (verb == u"copy-image" && words.size() == 2) {
        const QImage picture(line.section(QLatin1Char(' '), 1));
        if (picture.isNull())
            return Outcome::failed;
        QApplication::clipboard()->setImage(picture);
        return Outcome::done;
    }
    if (verb == u"copy-text" && words.size() >= 2) {
        QFile file(line.section(QLatin1Char(' '), 1));
        if (!file.open(QIODevice::ReadOnly))
            return Outcome::failed;
        QApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
        return Outcome::done;
    }
    if (verb == u"launch" && words.size() >= 2) {
        launchAgain(words.mid(1));
        return Outcome::done;
    }
    if (verb == u"resize" && words.size() == 3) {
        const QSize size(words[1].toInt(), words[2].toInt());
        if (size.isEmpty())
            return Outcome::failed;
        _window->resize(size);
        return Outcome::done;
    }
    if (verb == u"report" && words.size() == 1) {
        report(true);
        return Outcome::done;
    }
    if (verb == u"reports" && words.size() == 2 && (words[1] == u"on" || words[1] == u"off")) {
        if (words[1] == u"on")
            _poll.start(kPollMs);
        else
            _poll.stop();
        return Outcome::done;
    }
    return Outcome::failed;
}

AppDriver::Outcome AppDriver::click(const QStringList& words) {
    const QString verb = words[0];
    QWidget* target = words.size() >= 2 ? shownWidget(words[1]) : nullptr;
    QWidget* clicked = target;
    QPoint point;
    if ((verb == u"click" || verb == u"click-right") && words.size() == 2) {
        if (target)
            scrollIntoView(*target);
        point = target ? reachablePointOf(*target).value_or(target->rect().center()) : QPoint();
    } else if (verb == u"click-at" && words.size() == 4) {
        point = QPoint(words[2].toInt(), words[3].toInt());
        if (target && !target->rect().contains(point))
            return Outcome::failed;
    } else if ((verb == u"click-row" || verb == u"click-right-row") && words.size() == 3) {
        const std::optional<ShownRow> row = target ? shownRowOf(*target, words[2]) : std::nullopt;
        if (!row)
            return notYet(QStringLiteral("no such row shown"));
        clicked = row->surface;
        point = row->box.center();
    } else if (verb == u"click-hotspot" && words.size() == 4) {
        auto* list = qobject_cast<RowListView*>(target);
        const QRect spot = list ? list->hotspotRect(words[2], words[3]) : QRect();
        if (spot.isEmpty())
            return notYet(QStringLiteral("no such row shown"));
        clicked = list->viewport();
        point = spot.center();
        // A user clicks the action where it is painted: its spot must light up under the pointer.
        const std::optional<QPoint> resting = restingPointOf(*list, words[2]);
        if (resting && !lightsUpUnderPointer(*clicked, *resting, point))
            return notYet(QStringLiteral("the spot shows no answer to the pointer where it takes clicks"));
    } else if (verb == u"click-text" && words.size() >= 3) {
        const QString wanted = words.mid(2).join(QLatin1Char(' '));
        std::optional<QPoint> drawn;
        for (const PaintedText& text : target ? paintedTexts(*target) : QList<PaintedText>())
            if (text.text.trimmed() == wanted) {
                drawn = text.middle();
                break;
            }
        if (!drawn)
            return notYet(QStringLiteral("no such text shown"));
        point = *drawn;
    } else if (verb == u"click-segment" && words.size() == 3) {
        auto* tabs = qobject_cast<SegmentedTabs*>(target);
        auto* bar = qobject_cast<QTabBar*>(target);
        const int index = words[2].toInt();
        if (target && !tabs && !bar)
            return Outcome::failed;
        const int count = tabs ? int(tabs->labels().size()) : bar ? bar->count() : 0;
        if (target && (index < 0 || index >= count))
            return Outcome::failed;
        point = tabs ? tabs->segmentRect(index).center() : bar ? bar->tabRect(index).center() : QPoint();
    } else if (verb == u"click-menu" && words.size() >= 3) {
        auto* menu = qobject_cast<QMenu*>(target);
        const QString entry = words.mid(2).join(QLatin1Char(' '));
        QAction* action = nullptr;
        for (QAction* offered : menu ? menu->actions() : QList<QAction*>())
            if (offered->isVisible() && offered->text() == entry)
                action = offered;
        if (!action)
            return notYet(QStringLiteral("no such entry shown"));
        point = menu->actionGeometry(action).center();
    } else {
        return Outcome::failed;
    }
    if (!clicked)
        return notYet(QStringLiteral("not shown"));
    // A user waits for a greyed-out button to come alive (a right still loading).
    if (!clicked->isEnabled())
        return notYet(QStringLiteral("disabled"));
    const Qt::MouseButton button =
        verb == u"click-right" || verb == u"click-right-row" ? Qt::RightButton : Qt::LeftButton;
    const QPointer<QWidget> alive(clicked);
    if (!clickAt(*clicked, point, button))
        return notYet(!alive ? QStringLiteral("gone as the pointer arrived")
                      : !alive->isVisible()
                          ? QStringLiteral("hidden as the pointer arrived")
                          : QStringLiteral("covered by ") + describeWidgetAt(*clicked, point));
    return Outcome::done;
}

AppDriver::Outcome AppDriver::hoverRow(const QStringList& words) {
    QWidget* list = shownWidget(words[1]);
    const std::optional<ShownRow> row = list ? shownRowOf(*list, words[2]) : std::nullopt;
    if (!row)
        return notYet(QStringLiteral("no such row shown"));
    if (!hoverAt(*row->surface, row->box.center()))
        return notYet(QStringLiteral("covered by ") + describeWidgetAt(*row->surface, row->box.center()));
    return Outcome::done;
}

AppDriver::Outcome AppDriver::dragRow(const QStringList& words) {
    QWidget* list = shownWidget(words[1]);
    const std::optional<ShownRow> from = list ? shownRowOf(*list, words[2]) : std::nullopt;
    const std::optional<ShownRow> onto = list ? shownRowOf(*list, words[3]) : std::nullopt;
    if (!from || !onto)
        return notYet(QStringLiteral("no such row shown"));
    const QPoint to = from->surface->mapFromGlobal(onto->surface->mapToGlobal(onto->box.center()));
    if (!dragAt(*from->surface, from->box.center(), to))
        return notYet(QStringLiteral("covered by ") + describeWidgetAt(*from->surface, from->box.center()));
    return Outcome::done;
}

AppDriver::Outcome AppDriver::drop(const QStringList& words) {
    QWidget* target = shownWidget(words[1]);
    if (!target)
        return notYet(QStringLiteral("not shown"));
    return dropFilesAt(*target, target->rect().center(), words.mid(2)) ? Outcome::done : Outcome::failed;
}

AppDriver::Outcome AppDriver::desktopKey(const QStringList& words) {
    const QString action = words[2];
    if (!_desktopKeyboard || (action != u"down" && action != u"up"))
        return Outcome::failed;
    const unsigned long keysym = _desktopKeyboard->keysymOf(words[1]);
    return keysym && _desktopKeyboard->key(keysym, action == u"down") ? Outcome::done : Outcome::failed;
}

quint32 AppDriver::scanCodeOf(const QString& key) const {
    const QKeySequence sequence = QKeySequence::fromString(key);
    if (!_desktopKeyboard || sequence.isEmpty())
        return 0;
    // The key itself, without its modifiers ("V" of "Ctrl+V").
    const QString name = QKeySequence(sequence[0].key()).toString();
    return _desktopKeyboard->keycodeOf(_desktopKeyboard->keysymOf(name));
}

void AppDriver::launchAgain(const QStringList& arguments) {
    // In this process's environment, so on this machine's single-instance folder.
    auto* later = new QProcess(this);
    connect(later, &QProcess::finished, this, [later](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            emitDriverLine({{"error", "the later launch ended with status " + std::to_string(code)}});
        later->deleteLater();
    });
    connect(later, &QProcess::errorOccurred, this, [later](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emitDriverLine({{"error", "the later launch did not start"}});
    });
    later->start(QCoreApplication::applicationDirPath() + QStringLiteral("/belmiq"), arguments);
}

AppDriver::Outcome AppDriver::notYet(const QString& why) {
    _why = why;
    return Outcome::notYet;
}

void AppDriver::report(bool always) {
    if (!_window)
        return;
    const bool home = shownWidget(QStringLiteral("home_screen")) != nullptr;
    if (home && _userId.isEmpty()) {
        _userId = TokenManager::instance().currentUserId().value_or(QString());
        emitDriverLine({{"ready", _userId}});
    }
    TransientNoticeHost* notices = TransientNoticeHost::instance();
    Json state = {{"screen", home ? "home" : ""},
                  {"notice", notices && notices->isShowing() ? notices->text() : QString()},
                  {"input_ms", _inputMs}};
    for (const auto& [key, read] : _readers)
        state[key] = read(*_window);
    if (!always && state == _lastReported)
        return;
    _lastReported = state;
    emitDriverLine(state);
}

void AppDriver::quit() {
    _poll.stop();
    _window.reset();
    // The views' last writes and the sockets' goodbyes run before the loop ends.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace belmiq::testing

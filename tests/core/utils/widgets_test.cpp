/*
 * Exercises the page stack, the keyed switcher, the next-frame callback and the transient notices
 * with real widgets and a running event loop. Pages are told apart by object name. Widgets may be
 * deleted later than the call that drops them, so the tests watch them through QPointer and let
 * events run until the pointer clears. The first notice test replaces the global clock and has to
 * put it back.
 */
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/keyed_switcher.h"
#include "core/utils/navigator.h"
#include "core/utils/transient_notice.h"


#include <QCoro/QCoroTask>
#include <QLabel>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace belmiq;

namespace {

// A page that answers a pop request with what the test decided.
class GuardedPage : public QWidget, public PopGuard {
public:
    // The answer stays changeable after construction, so one page can first refuse and then agree.
    // The counter shows that the navigator really asked.
    explicit GuardedPage(bool allow) : allow(allow) {}
    QCoro::Task<bool> mayPop() override {
        ++asked;
        co_return allow;
    }
    bool allow;
    int asked = 0;
};

// Has no parent, so whoever receives the widget must take it over.
QWidget* page(const QString& name) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

QStringList names(const Navigator& navigator) {
    QStringList result;
    for (QWidget* widget : navigator.pages())
        result << widget->objectName();
    return result;
}

} // namespace

TEST(Navigator, PushReplaceAndReplaceAll) {
    Navigator navigator;
    navigator.push(page("home"));
    navigator.push(page("settings"));
    QPointer<QWidget> replaced = navigator.top();
    navigator.replace(page("profile"));
    EXPECT_EQ(names(navigator), (QStringList{"home", "profile"}));
    EXPECT_EQ(navigator.top()->objectName(), "profile");
    // The replaced page leaves the list at once, but its deletion may need a turn of the event
    // loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return replaced.isNull(); }));

    auto* inner = new QLabel(navigator.top());
    EXPECT_EQ(Navigator::of(inner), &navigator);

    navigator.replaceAll(page("login"));
    EXPECT_EQ(names(navigator), QStringList{"login"});
    // Popping the only page has no effect, so the stack does not become empty.
    navigator.pop();
    EXPECT_EQ(navigator.depth(), 1);
}

TEST(Navigator, APageMayRefuseToBePopped) {
    Navigator navigator;
    navigator.push(page("home"));
    auto* editor = new GuardedPage(false);
    navigator.push(editor);

    EXPECT_FALSE(QCoro::waitFor(navigator.maybePop()));
    EXPECT_EQ(editor->asked, 1);
    EXPECT_EQ(navigator.top(), editor);

    // Read before the next request, as the editor may be gone once the pop succeeds; nothing below
    // touches it again.
    editor->allow = true;
    EXPECT_TRUE(QCoro::waitFor(navigator.maybePop()));
    EXPECT_EQ(names(navigator), QStringList{"home"});
    // The last page stays.
    EXPECT_FALSE(QCoro::waitFor(navigator.maybePop()));
}

TEST(Navigator, APageThatDeletesItselfLeavesTheStack) {
    Navigator navigator;
    navigator.push(page("home"));
    navigator.push(page("dialog"));
    // Deleted behind the navigator's back: the stack has to notice by itself, without events being
    // processed, or names would read a dangling pointer.
    delete navigator.top();
    EXPECT_EQ(names(navigator), QStringList{"home"});
}

TEST(KeyedSwitcher, RebuildsOnlyWhenTheKeyChanges) {
    // Declared before the switcher, whose builder writes to it by reference.
    QStringList built;
    KeyedSwitcher switcher([&](const QString& key) {
        built << key;
        return page(key);
    });
    switcher.setKey("server-1");
    QPointer<QWidget> first = switcher.current();
    // The same key again must keep the widget, and with it any state it holds.
    switcher.setKey("server-1");
    EXPECT_EQ(switcher.current(), first);
    switcher.setKey("server-2");
    EXPECT_EQ(built, (QStringList{"server-1", "server-2"}));
    EXPECT_EQ(switcher.current()->objectName(), "server-2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    // Builds anew although the key is unchanged, which makes it the third build.
    switcher.rebuild();
    EXPECT_EQ(built.size(), 3);
}

TEST(KeyedSwitcher, CrossFadeKeepsTheOldChildUntilTheFadeEnds) {
    KeyedSwitcher switcher([](const QString& key) { return page(key); });
    switcher.setCrossFadeMs(60);
    switcher.resize(200, 100);
    // Shown at a known size before the first key, so that the fade runs on a visible widget and
    // the point (100, 50) used below is its centre.
    switcher.show();
    switcher.setKey("a");
    QPointer<QWidget> old = switcher.current();
    switcher.setKey("b");
    EXPECT_FALSE(old.isNull());
    EXPECT_EQ(old->geometry(), switcher.current()->geometry());
    // The old child paints on top while it fades; a click there reaches the new one.
    EXPECT_EQ(switcher.childAt(100, 50), switcher.current());
    EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }));
    // No effect may stay on the new child after the fade, or it would go on being painted through
    // it.
    EXPECT_EQ(switcher.current()->graphicsEffect(), nullptr);
}

TEST(AfterNextFrame, RunsAfterAPaintAndNeverForADeadWidget) {
    QWidget shown;
    shown.resize(50, 50);
    shown.show();
    bool ran = false;
    afterNextFrame(&shown, [&] { ran = true; });
    // The callback must not run inside the call itself, only once events are processed.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));

    auto doomed = std::make_unique<QWidget>();
    doomed->show();
    bool ranForDead = false;
    afterNextFrame(doomed.get(), [&] { ranForDead = true; });
    doomed.reset();
    bool shownAgain = false;
    // Serves as a marker: it is registered after the one for the destroyed widget, so when it has
    // run, a frame has passed in which the other had its chance. Without it the check below would
    // prove nothing.
    afterNextFrame(&shown, [&] { shownAgain = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAgain; }));
    EXPECT_FALSE(ranForDead);

    QWidget hidden;
    // A hidden widget gets no paint, yet the wait must still finish. The result tells whether
    // there was a live widget, hence false for null.
    EXPECT_TRUE(QCoro::waitFor(nextFrame(&hidden)));
    EXPECT_FALSE(QCoro::waitFor(nextFrame(nullptr)));
}

TEST(TransientNotice, ShowsOnTheHostAndGoesAwayByItself) {
    // Lives outside the block below so that it outlasts the window and the host using it.
    ManualClock clock;
    Clock::setInstance(&clock);
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* host = new TransientNoticeHost(&window);
        EXPECT_TRUE(showTransientNotice("Password changed"));
        EXPECT_EQ(host->text(), "Password changed");
        // The window is 600 high, so this places the notice near its lower edge.
        EXPECT_GT(host->geometry().bottom(), 500);

        TransientNotice notice;
        notice.text = "Gift received";
        notice.durationMs = 2000;
        bool opened = false;
        notice.actionLabel = "Open";
        notice.action = [&] { opened = true; };
        showTransientNotice(notice);
        EXPECT_EQ(host->text(), "Gift received");
        // The clock has not moved since the notice appeared, so it is the click that hides it and
        // not the 2000 ms running out.
        QTest::mouseClick(host->findChild<QPushButton*>(), Qt::LeftButton);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(host->isShowing());

        showTransientNotice("Link copied");
        // Without a duration of its own a notice stays for 4000 ms: still there at 3999, gone one
        // millisecond later.
        clock.advance(3999);
        EXPECT_TRUE(host->isShowing());
        clock.advance(1);
        EXPECT_FALSE(host->isShowing());
    }
    // The host went with its window, so no instance is left and showing a notice reports false.
    EXPECT_EQ(TransientNoticeHost::instance(), nullptr);
    EXPECT_FALSE(showTransientNotice("nobody listens"));
    // The clock is a local variable; leaving it installed would hand later tests a dangling
    // pointer.
    Clock::setInstance(nullptr);
}

TEST(TransientNotice, AnOpenDialogShowsTheNoticeAtItsOwnEdgeAndTheWindowGetsItBackWhenItCloses) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* windowHost = new TransientNoticeHost(&window);
    auto* dialog = new QDialog(&window);
    dialog->resize(400, 300);
    // Registered after the window's host, but it takes over only while its dialog is visible, not
    // by being the newest.
    auto* dialogHost = new DialogToastHost(dialog);

    // Made but not open: the window keeps its notices.
    showTransientNotice("before");
    EXPECT_EQ(windowHost->text(), "before");

    dialog->show();
    showTransientNotice("Link copied");
    EXPECT_EQ(dialogHost->text(), "Link copied");
    EXPECT_EQ(dialogHost->window(), dialog);
    EXPECT_GT(dialogHost->geometry().bottom(), 250);

    dialog->hide();
    showTransientNotice("after");
    EXPECT_EQ(windowHost->text(), "after");
    // Deleting the dialog takes its host along, and the window's host must be the current one
    // afterwards.
    delete dialog;
    EXPECT_EQ(TransientNoticeHost::instance(), windowHost);
}

// Sorted last in its folder on purpose: Xlib's macros (None, Bool, Status ...) then reach no
// other test source of the batch it is compiled in.
#include "runner/activity_channel.h"
#include "runner/platform/virtual_key_map.h"
#include "runner/platform/x11_keyboard_hook.h"
#include "runner/platform/x11_window_list.h"
#include "tests/support/wait.h"
#include "tests/support/xvfb_display.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Another program's windows, drawn on the test's own X connection.
class X11Client {
public:
    explicit X11Client(const QByteArray& displayName)
        : _display(XOpenDisplay(displayName.constData())) {}
    ~X11Client() {
        if (_display)
            XCloseDisplay(_display);
    }

    Display* display() const { return _display; }

    // A mapped top-level window naming `pid` as its process.
    Window createWindow(quint32 pid, const QByteArray& title, Window transientFor = 0, bool tool = false) {
        const Window window = XCreateSimpleWindow(_display, DefaultRootWindow(_display), 0, 0, 200, 100, 0, 0, 0);
        const unsigned long processId = pid;
        XChangeProperty(_display, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&processId), 1);
        if (!title.isEmpty())
            XChangeProperty(_display, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.constData()), int(title.size()));
        if (transientFor)
            XSetTransientForHint(_display, window, transientFor);
        if (tool) {
            const unsigned long type = atom("_NET_WM_WINDOW_TYPE_UTILITY");
            XChangeProperty(_display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&type), 1);
        }
        XMapWindow(_display, window);
        XSync(_display, False);
        return window;
    }

private:
    Atom atom(const char* name) const { return XInternAtom(_display, name, False); }

    Display* _display;
};

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb = belmiq::testing::XvfbDisplay::start();
        if (!xvfb)
            GTEST_SKIP() << "no Xvfb to run an X server for this test";
        client = std::make_unique<X11Client>(xvfb->name());
        ASSERT_TRUE(client->display());
    }

    std::unique_ptr<belmiq::testing::XvfbDisplay> xvfb;
    std::unique_ptr<X11Client> client;
};

TEST_F(X11DesktopTest, ProgramWindowsAreListedWithTheirProcessAndTitle) {
    QProcess sleeper;
    sleeper.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted(5000));
    const auto pid = quint32(sleeper.processId());
    const auto ownPid = quint32(QCoreApplication::applicationPid());

    const Window game = client->createWindow(pid, "Level 3 — Cave");
    client->createWindow(pid, "");                          // untitled
    client->createWindow(pid, "A dialog", game);           // owned
    client->createWindow(pid, "A palette", 0, true);       // tool window
    const Window own = client->createWindow(ownPid, "Belmiq");
    const Window unmapped = XCreateSimpleWindow(client->display(), DefaultRootWindow(client->display()), 0, 0, 9,
                                                9, 0, 0, 0);
    XSync(client->display(), False);

    runner::ActivityChannel channel(runner::ProcessList::createSystem(),
                                    std::make_unique<runner::X11WindowList>(xvfb->name()), ownPid);
    EXPECT_EQ(channel.windowedProcesses(),
              (QVariantList{QVariantMap{{"process", "sleep"}, {"title", QStringLiteral("Level 3 — Cave")}}}));

    const QVariantMap names = channel.windowProcessNames(
        QVariantList{QString::number(game), QString::number(own), QString::number(unmapped), "12345678"});
    EXPECT_EQ(names.value(QString::number(game)), QVariant("sleep"));
    EXPECT_EQ(names.value(QString::number(own)), QVariant(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_FALSE(names.contains(QString::number(unmapped))); // it names no process
    EXPECT_FALSE(names.contains("12345678"));
    sleeper.kill();
    sleeper.waitForFinished(5000);
}

using FakeKeyEvent = int (*)(Display*, unsigned int, int, unsigned long);

TEST_F(X11DesktopTest, KeysArriveDownAndUpWhileAnotherWindowHasTheFocus) {
    QLibrary xtest(QStringLiteral("Xtst"), 6);
    const auto fakeKey = reinterpret_cast<FakeKeyEvent>(xtest.resolve("XTestFakeKeyEvent"));
    ASSERT_TRUE(fakeKey) << xtest.errorString().toStdString();

    const Window focused = client->createWindow(4242, "Someone else's editor");
    XSetInputFocus(client->display(), focused, RevertToParent, CurrentTime);
    XSync(client->display(), False);

    runner::X11KeyboardHook hook(xvfb->name());
    std::vector<std::pair<int, bool>> keys;
    ASSERT_TRUE(hook.install([&](int virtualKey, bool down) { keys.emplace_back(virtualKey, down); }));

    const auto press = [&](unsigned long symbol) {
        const unsigned int code = XKeysymToKeycode(client->display(), symbol);
        ASSERT_NE(code, 0u);
        fakeKey(client->display(), code, True, CurrentTime);
        fakeKey(client->display(), code, False, CurrentTime);
        XSync(client->display(), False);
    };
    press(XK_a);
    press(XK_F5);
    press(XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return keys.size() >= 6; }));
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{
                        {0x41, true}, {0x41, false}, {0x74, true}, {0x74, false}, {0xA4, true}, {0xA4, false}}));

    Window focus = 0;
    int revert = 0;
    XGetInputFocus(client->display(), &focus, &revert);
    EXPECT_EQ(focus, focused);

    hook.uninstall();
    EXPECT_FALSE(hook.isInstalled());
}

TEST(VirtualKeyMap, KeySymbolsAndVirtualKeysMapBothWays) {
    for (const int virtualKey : {0x08, 0x0D, 0x20, 0x30, 0x39, 0x41, 0x5A, 0x60, 0x69, 0x70, 0x87, 0xA0, 0xA5, 0xC0})
        EXPECT_EQ(runner::virtualKeyFromKeysym(runner::keysymFromVirtualKey(virtualKey).value()), virtualKey)
            << virtualKey;
    EXPECT_EQ(runner::virtualKeyFromKeysym(XK_A), 0x41);
    EXPECT_EQ(runner::virtualKeyFromKeysym(XK_ISO_Level3_Shift), 0xA5);
    EXPECT_FALSE(runner::virtualKeyFromKeysym(NoSymbol).has_value());
    EXPECT_FALSE(runner::keysymFromVirtualKey(0xFF).has_value());
}

} // namespace

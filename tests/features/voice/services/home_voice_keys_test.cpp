#include "core/services/settings_service.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/home/widgets/account_corner.h"
#include "features/voice/services/voice_session.h"
#include "runner/ptt_hook_channel.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"
#include "tests/features/voice/services/scripted_keyboard_hook.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace belmiq;
using belmiq::testing::clickCentre;
using belmiq::testing::keyboardUsage;
using belmiq::testing::KeyStroke;
using belmiq::testing::shownWidget;
using belmiq::testing::strokeKey;
using belmiq::testing::waitUntil;

namespace {

// The X keycodes of the keys the cases press, as the desktop hands them with the key.
constexpr quint32 kXKeycodeV = 55;
constexpr quint32 kXKeycodeF9 = 75;

// The key events of one key that reach a widget.
class KeySpy : public QObject {
public:
    KeySpy(QWidget& watched, int key)
        : _key(key) {
        watched.installEventFilter(this);
    }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(event)->key() == _key)
            ++events;
        return false;
    }

private:
    int _key;
};

// The voice keys in the running home screen: the push-to-talk key watched in the window and the
// system-wide keys, registered with the runner's keyboard hook (scripted here) while connected.
class HomeVoiceKeysTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    void SetUp() override {
        SignedInVoiceHomeTest::SetUp();
        auto hook = std::make_unique<belmiq::testing::ScriptedKeyboardHook>();
        keyboardHook = hook.get();
        runnerKeys = std::make_unique<runner::PttHookChannel>(std::move(hook));
    }
    void TearDown() override {
        SignedInVoiceHomeTest::TearDown();
        runnerKeys.reset();
    }

    static void store(QCoro::Task<bool> write) { ASSERT_TRUE(QCoro::waitFor(std::move(write))); }
    ChannelRowsView& rows() const { return gate->findChild<ChannelListView*>()->rows(); }
    // The row of the channel column, clicked as the user does.
    void clickRow(const QString& key) {
        ASSERT_TRUE(
            waitUntil([&] { return gate->findChild<ChannelListView*>() && !rows().rowRect(key).isEmpty(); }));
        QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, rows().rowRect(key).center());
    }
    void joinLounge() {
        clickRow(QStringLiteral("v9"));
        ASSERT_TRUE(waitUntil(
            [] { return VoiceSession::instance().isConnected() && !VoiceSession::instance().isJoining(); },
            10000));
    }
    // Clicks the shown widget of that name, once it is shown, scrolled to as the user does.
    static void click(const char* name) {
        QWidget* target = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (target = shownWidget(QString::fromLatin1(name))) != nullptr; }))
            << name;
        for (QWidget* up = target->parentWidget(); up; up = up->parentWidget())
            if (auto* scroller = qobject_cast<QScrollArea*>(up))
                scroller->ensureWidgetVisible(target);
        ASSERT_TRUE(clickCentre(*target)) << name;
    }
    void openVoiceSettings() {
        ASSERT_NO_FATAL_FAILURE(click("account_settings_button"));
        ASSERT_NO_FATAL_FAILURE(click("settings_tab_voice"));
    }
    std::map<int, QString> systemKeys() const { return runnerKeys->bindings(); }
    static bool pttActive() { return VoiceSession::instance().flags().pttActive; }

    belmiq::testing::ScriptedKeyboardHook* keyboardHook = nullptr;
    std::unique_ptr<runner::PttHookChannel> runnerKeys;
};

TEST_F(HomeVoiceKeysTest, ThePushToTalkKeyTalksOnlyInAConnectedPushToTalkSessionAndTypesIntoAFocusedField) {
    // V is the push-to-talk key: a key that types, so a focused field shows where it went.
    store(SettingsService::setVoicePushToTalk(true));
    store(SettingsService::setVoicePttKeyId(Qt::Key_V));
    store(SettingsService::setVoicePttPhysicalKeyCode(keyboardUsage(0x19)));
    ChatView* chat = showHome();
    ASSERT_TRUE(chat);

    struct Row {
        const char* state;
        bool textFocus;
        bool talks;
    };
    // Down, repeat and up of the key in each state, with the focus in the composer or in the
    // channel column (a view that is not a text field).
    const auto strokes = [&](const Row& row) {
        SCOPED_TRACE(std::string(row.state) +
                     (row.textFocus ? ", focus in the composer" : ", focus in the column"));
        // The offscreen platform has no window manager to hand the focus back to the window
        // under the closed settings, as a desktop does.
        if (!QApplication::activeWindow()) {
            gate->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == gate.get(); }));
        }
        ASSERT_NO_FATAL_FAILURE(clickRow(QStringLiteral("c1")));
        ChatView* shown = chatOf(QStringLiteral("c1"));
        ASSERT_TRUE(shown);
        ComposerField* composer = composerOf(shown);
        if (row.textFocus) {
            ASSERT_TRUE(clickCentre(*composer));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        ASSERT_EQ(focus == composer, row.textFocus) << focus->metaObject()->className();
        const QString textBefore = composer->toPlainText();
        KeySpy spy(*focus, Qt::Key_V);
        const QString v = QStringLiteral("V");
        ASSERT_TRUE(strokeKey(v, KeyStroke::down, kXKeycodeV));
        EXPECT_EQ(pttActive(), row.talks) << "after the key went down";
        ASSERT_TRUE(strokeKey(v, KeyStroke::repeat, kXKeycodeV));
        EXPECT_EQ(pttActive(), row.talks) << "while it repeats";
        ASSERT_TRUE(strokeKey(v, KeyStroke::up, kXKeycodeV));
        EXPECT_FALSE(pttActive()) << "after it came up";
        EXPECT_EQ(spy.events, row.talks ? 0 : 4) << "the key reaches the focused view unless it talked";
        EXPECT_EQ(composer->toPlainText(), row.textFocus ? textBefore + QStringLiteral("vv") : textBefore);
    };

    for (bool textFocus : {false, true})
        ASSERT_NO_FATAL_FAILURE(strokes({"not connected", textFocus, false}));
    ASSERT_NO_FATAL_FAILURE(joinLounge());
    for (const Row& row :
         {Row{"connected in push-to-talk", false, true}, Row{"connected in push-to-talk", true, false}})
        ASSERT_NO_FATAL_FAILURE(strokes(row));

    // Push-to-talk turned off in the settings while connected.
    ASSERT_NO_FATAL_FAILURE(openVoiceSettings());
    ASSERT_NO_FATAL_FAILURE(click("push_to_talk"));
    ASSERT_TRUE(waitUntil([] { return !VoiceSession::instance().flags().pushToTalk; }));
    ASSERT_NO_FATAL_FAILURE(click("settings_close"));
    for (bool textFocus : {false, true})
        ASSERT_NO_FATAL_FAILURE(strokes({"connected with an open microphone", textFocus, false}));
}

TEST_F(HomeVoiceKeysTest, SystemWideKeysAreHeldOnlyWhileConnectedAndFollowTheSettings) {
    // F8 (virtual key 119) talks; no mute key yet.
    store(SettingsService::setVoicePushToTalk(true));
    store(SettingsService::setVoicePttKeyId(Qt::Key_F8));
    store(SettingsService::setVoicePttPhysicalKeyCode(keyboardUsage(0x41)));
    ASSERT_TRUE(showHome());
    waitUntil([] { return false; }, 300); // the keys are read at start; nothing may register them
    EXPECT_TRUE(systemKeys().empty()) << "outside a session the keys belong to the other programs";
    EXPECT_FALSE(keyboardHook->installed);

    ASSERT_NO_FATAL_FAILURE(joinLounge());
    ASSERT_TRUE(waitUntil([&] {
        return systemKeys() == std::map<int, QString>{{119, "ptt"}};
    })) << systemKeys().size();
    keyboardHook->key(119, true);
    EXPECT_TRUE(waitUntil([] { return pttActive(); }))
        << "another program has the focus, the key still talks";
    keyboardHook->key(119, false);
    EXPECT_TRUE(waitUntil([] { return !pttActive(); }));

    // F9 chosen as the mute key while connected: registered at once, and it mutes from anywhere.
    ASSERT_NO_FATAL_FAILURE(openVoiceSettings());
    ASSERT_NO_FATAL_FAILURE(click("mute_key_rebind"));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = shownWidget(QStringLiteral("rebind_key_dialog"))) != nullptr; }));
    ASSERT_TRUE(waitUntil(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; }));
    ASSERT_TRUE(belmiq::testing::pressKey(QStringLiteral("F9"), kXKeycodeF9));
    ASSERT_TRUE(waitUntil([&] {
        return systemKeys() == std::map<int, QString>{{119, "ptt"}, {120, "mute"}};
    })) << systemKeys().size();
    const bool pttMutedBefore = VoiceSession::instance().flags().pttMuted;
    keyboardHook->key(120, true);
    EXPECT_TRUE(waitUntil([&] { return VoiceSession::instance().flags().pttMuted != pttMutedBefore; }));

    // Push-to-talk off: its key goes, the mute key stays.
    ASSERT_NO_FATAL_FAILURE(click("push_to_talk"));
    EXPECT_TRUE(waitUntil([&] {
        return systemKeys() == std::map<int, QString>{{120, "mute"}};
    })) << systemKeys().size();
    ASSERT_NO_FATAL_FAILURE(click("settings_close"));

    // Leaving the channel gives every key back.
    ASSERT_NO_FATAL_FAILURE(click("voice_disconnect_button"));
    EXPECT_TRUE(waitUntil([&] { return systemKeys().empty() && !keyboardHook->installed; }))
        << systemKeys().size();
}

} // namespace

#include "core/l10n/translations.h"
#include "core/services/reward_moments.h"
#include "core/utils/transient_notice.h"
#include "features/chat/widgets/commands/command_answer_strip.h"
#include "features/chat/widgets/components/message_components.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "features/chat/widgets/composer/slash_command_overlay.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::waitUntil;

namespace {

constexpr qint64 kAdministratorBit = 0x40;

// The composer's commands in a channel, sent to the devserver: what each one posts, and that
// none that the command list offers goes out as it was typed.
class ChatTextCommandsTest : public ChatViewServicesTest {
protected:
    void SetUp() override {
        ChatViewServicesTest::SetUp();
        window.resize(800, 600);
        window.show();
        countSentMoments();
    }
    void countSentMoments() {
        QObject::connect(&RewardMoments::instance(), &RewardMoments::action, &window,
                         [this](const QString& what) {
                             if (what == u"message")
                                 ++sentMoments;
                         });
    }
    // Sends a text, lets what it asked of the server come back, and moves the clock on so that
    // the rate limit lets the next one through.
    void send(const QString& text) {
        type(text);
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }))
            << text.toStdString();
        clock.advance(1100);
    }
    // Closes the dialogs a command opened (the style help, the poll dialog).
    static void closeDialogs() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->isWindow() && qobject_cast<QDialog*>(widget))
                widget->close();
    }
    QWidget window;
    TransientNoticeHost notices{&window};
    int sentMoments = 0;
};

// Each row: what was typed, what the channel then holds (none: nothing was sent), the notice
// shown and what the composer keeps.
TEST_F(ChatTextCommandsTest, KaomojiAndSpoilerCommandsPostTheirTextNotTheCommand) {
    const auto view = open("c1");
    const QString shrug = QString::fromUtf8("¯\\_(ツ)_/¯");
    struct Case {
        QString typed;
        std::optional<QString> posted;
        QString notice;
        QString kept;
    };
    const Case cases[] = {
        {"/shrug", shrug, {}, {}},
        {"/Shrug me too", "me too " + shrug, {}, {}},
        {"/tableflip", QString::fromUtf8("(╯°□°)╯︵ ┻━┻"), {}, {}},
        {"/spoiler secret words", "||secret words||", {}, {}},
        {"  /SPOILER  the butler  ", "||the butler||", {}, {}},
        {"/spoiler", std::nullopt, l10n::tr("spoiler_empty"), "/spoiler"},
        {"/spoiler   ", std::nullopt, l10n::tr("spoiler_empty"), "/spoiler   "},
        {"/spoilers are fine", "/spoilers are fine", {}, {}},
        {"/nothing here", "/nothing here", {}, {}},
    };
    QStringList expected;
    for (const Case& c : cases) {
        notices.dismiss();
        send(c.typed);
        EXPECT_EQ(notices.text(), c.notice) << c.typed.toStdString();
        EXPECT_EQ(composerText(), c.kept) << c.typed.toStdString();
        if (c.posted)
            expected << *c.posted;
        ASSERT_TRUE(waitUntil([&] { return storedContents("c1").size() == expected.size(); }))
            << c.typed.toStdString();
        EXPECT_EQ(storedContents("c1"), expected) << c.typed.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return statesOf(view->messages()).count("sent") == expected.size(); }));
    EXPECT_EQ(contentsOf(view->messages()), expected) << "the channel shows what was posted";
    EXPECT_EQ(sentMoments, expected.size()) << "each posted text counts once as a sent message";
}

// Whatever the list offers a moderator runs as a command: nothing reaches the channel as it was
// typed, and none of it counts as a sent message.
TEST_F(ChatTextCommandsTest, NoCommandTheListOffersGoesOutAsTyped) {
    community.state().members[ownId()] = {
        {"user_id", ownId()},
        {"roles", Json::array({{{"id", "admins"}, {"permissions", kAdministratorBit}, {"position", 5}}})}};
    installWeatherBot();
    const auto view = open("c1");
    ASSERT_TRUE(waitUntil([&] { return view->permissionsLoaded() && !input->botCommands().isEmpty(); }));
    SlashCommandOverlay* list = typeForCommandList(*view, QStringLiteral("/"));
    ASSERT_NE(list, nullptr);
    QStringList offered;
    for (const SlashCommand& command : list->commands())
        offered << command.name;
    for (const char* name : {"/poll", "/roll", "/spoiler", "/style", "/tiphat", "/timeout", "/untimeout",
                             "/kick", "/ban", "/unban", "/shrug", "/weather"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(name))) << name;

    for (const QString& name : std::as_const(offered)) {
        send(name);
        closeDialogs();
    }
    for (const QString& content : storedContents("c1"))
        EXPECT_FALSE(offered.contains(content.section(u' ', 0, 0))) << content.toStdString();
    EXPECT_EQ(sentMoments, 12) << "the twelve kaomoji post their text; the rest are commands";
    // Nobody answers for the bot: its strip settles once the wait for an answer runs out.
    EXPECT_TRUE(waitUntil([&] {
        clock.advance(100);
        return view->commandStrip() && view->commandStrip()->answer()->state().has_value() &&
               !view->commandStrip()->answer()->isBusy();
    }));
}

} // namespace

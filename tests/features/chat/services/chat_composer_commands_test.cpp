/*
 * Checks what the chat view does when the composer's text is a command or one of its pickers is
 * used: opening help, rolling dice, staging a GIF, listing bot commands and pasting files. Input
 * goes in through the real composer field, clipboard or signal, and results are read from the
 * view's messages and pending attachments and from what the server stored. Rolling depends on the
 * test's clock, while uploads and loaded command lists are waited for in real time.
 */
#include "core/l10n/translations.h"
#include "core/utils/text/dice_roller.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/gif_picker_dialog.h"
#include "features/chat/widgets/composer/slash_command_overlay.h"
#include "features/chat/widgets/composer/style_help_dialog.h"
#include "shared/widgets/cached_image.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::waitUntil;

namespace {

// What the chat view does with the composer's commands and pickers, against the devserver.
class ChatComposerCommandsTest : public ChatViewServicesTest {
protected:
    void SetUp() override {
        ChatViewServicesTest::SetUp();
        // The store is global but points at a member of this fixture. TearDown clears it before
        // the member is destroyed, so nothing is left pointing at a dead object.
        ImageStore::setInstance(&images);
    }
    void TearDown() override {
        ImageStore::setInstance(nullptr);
        ChatViewServicesTest::TearDown();
    }
    // The picker's previews come from nowhere here.
    ImageStore images{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};

    // Finds the first visible top-level widget of type T, or null when there is none. The caller
    // does not own the result. Hidden ones are passed over, so a dialog closed earlier but not yet
    // deleted is not mistaken for an open one.
    template <typename T> static T* shownTopLevel() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
                return found;
        return nullptr;
    }
};

TEST_F(ChatComposerCommandsTest, StyleOpensTheHelpInsteadOfSending) {
    const auto view = open("c1");
    // The spaces around the word and the capital S show that the command is recognized trimmed and
    // without regard to case.
    type(QStringLiteral("  /Style "));
    StyleHelpDialog* help = shownTopLevel<StyleHelpDialog>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(composerText(), QString());
    EXPECT_TRUE(view->messages().isEmpty());
    help->close();
    EXPECT_EQ(sendRequests("c1"), 0);
}

// The roll is thrown at once, played by the composer, and its marker goes out when the
// animation ends; a notation the roller refuses keeps the text and says why.
TEST_F(ChatComposerCommandsTest, RollPlaysTheDiceThenPostsTheirMarker) {
    QWidget window;
    window.resize(800, 600);
    TransientNoticeHost notices(&window);
    window.show();
    const auto view = open("c1");
    // "2d" names two dice but no number of sides, so the roller refuses it.
    type(QStringLiteral("/roll 2d"));
    EXPECT_EQ(notices.text(), l10n::tr(QStringLiteral("roll_invalid_notation")));
    EXPECT_EQ(composerText(), QStringLiteral("/roll 2d"));
    EXPECT_FALSE(input->isRolling());

    type(QStringLiteral("/roll 2d6+1"));
    ASSERT_TRUE(input->isRolling());
    EXPECT_EQ(composerText(), QStringLiteral("/roll 2d6+1")) << "kept while the dice roll";
    type(QStringLiteral("/roll 1d4"));
    EXPECT_TRUE(view->messages().isEmpty()) << "no second roll while one plays";
    // The animation lasts 1500 ms: at 1499 nothing is posted, and one more millisecond posts the
    // marker and empties the composer.
    clock.advance(1499);
    EXPECT_TRUE(view->messages().isEmpty());
    clock.advance(1);
    EXPECT_FALSE(input->isRolling());
    EXPECT_EQ(composerText(), QString());
    // The message is in the view's list at once, with no wait. Only its arrival on the server has
    // to be waited for, further down.
    ASSERT_EQ(view->messages().size(), 1);
    const std::optional<DiceResult> posted = DiceRoller::parseMarker(view->messages()[0].content);
    ASSERT_TRUE(posted.has_value()) << view->messages()[0].content.toStdString();
    // The thrown values are random, so only the notation is compared: 2 dice, 6 sides, plus 1.
    EXPECT_EQ(posted->spec, (DiceSpec{2, 6, 1}));
    ASSERT_TRUE(waitUntil([&] { return storedContents("c1").size() == 1; }));
    EXPECT_EQ(storedContents("c1")[0], view->messages()[0].content);
}

TEST_F(ChatComposerCommandsTest, TheGifButtonOpensThePickerAndAChosenGifIsStaged) {
    const auto view = open("c1");
    auto* button = input->findChild<QAbstractButton*>(QStringLiteral("composer_gif"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    GifPickerDialog* picker = shownTopLevel<GifPickerDialog>();
    ASSERT_NE(picker, nullptr);
    picker->close();

    // Emits the composer's signal directly, as the picker has no previews to choose from here. The
    // chosen GIF is staged by its address in remoteUrl.
    emit input->gifPicked(QStringLiteral("https://media.example/cat.gif"));
    ASSERT_EQ(view->attachments().pending().size(), 1);
    EXPECT_EQ(view->attachments().pending()[0].remoteUrl, QStringLiteral("https://media.example/cat.gif"));
}

// The channel's bot commands come from the community server into the command list.
TEST_F(ChatComposerCommandsTest, TheCommandListOffersTheBotsInstalledOnTheServer) {
    installWeatherBot();
    const auto view = open("c1");
    ASSERT_TRUE(waitUntil([&] { return !input->botCommands().isEmpty(); }));
    // The typed prefix "/wea" narrows the list to one command, whose name in the list includes the
    // slash.
    SlashCommandOverlay* list = typeForCommandList(*view, QStringLiteral("/wea"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->commands().size(), 1);
    EXPECT_EQ(list->commands()[0].name, QStringLiteral("/weather"));
    EXPECT_EQ(list->commands()[0].botId, QStringLiteral("b7"));
}

// Files copied in a file manager are staged like dropped ones; past ten the rest are left out
// and the notice says so, and nothing is pasted as text.
TEST_F(ChatComposerCommandsTest, PastedFilesAreStagedUpToTheLimitWithANotice) {
    QWidget window;
    window.resize(800, 600);
    TransientNoticeHost notices(&window);
    window.show();
    const auto view = open("c1");
    QTemporaryDir folder;
    QList<QUrl> urls;
    for (int i = 0; i < 12; ++i) {
        const QString path = folder.filePath(QStringLiteral("note%1.txt").arg(i));
        ASSERT_TRUE(belmiq::testing::writeTestFile(path, "words"));
        urls << QUrl::fromLocalFile(path);
    }
    const QString program = folder.filePath(QStringLiteral("tool.exe"));
    ASSERT_TRUE(belmiq::testing::writeTestFile(program, "MZ"));
    // Being first, the program would use up one of the ten places if the limit were applied before
    // the kinds are sorted out, and only nine notes would be staged. Ten staged files starting
    // with note0.txt show that it does not count.
    urls.prepend(QUrl::fromLocalFile(program)); // not a kind the chat takes: left behind
    auto* copied = new QMimeData;
    copied->setUrls(urls);
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(copied);
    input->field()->setFocus();
    QTest::keyClick(input->field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notices.text(), l10n::trArgs(QStringLiteral("max_attachments"),
                                           {{QStringLiteral("limit"), QStringLiteral("10")}}));
    ASSERT_TRUE(waitUntil([&] { return view->attachments().pending().size() == 10; }));
    // The folder is declared after the view and is removed first when the test ends. Waiting for
    // the uploads keeps the files in place while they are still being read.
    ASSERT_TRUE(waitUntil([&] { return !view->attachments().isUploading(); }));
    EXPECT_EQ(view->attachments().pending().size(), 10);
    EXPECT_EQ(view->attachments().pending()[0].name, QStringLiteral("note0.txt"));
    EXPECT_EQ(composerText(), QString());
}

} // namespace

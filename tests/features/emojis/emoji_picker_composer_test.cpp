#include "features/emojis/models/emoji_picker_state.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "features/emojis/widgets/emoji_grid_view.h"
#include "features/emojis/widgets/emoji_picker_footer.h"
#include "features/emojis/widgets/emoji_picker_overlay.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace belmiq::testing {
namespace {

const QString kPartyCatId = QStringLiteral("abcd1234abcd");

class EmojiPickerComposerTest : public SignedInHomeTest {
protected:
    MessageInput* composer(ChatView* chat) const { return chat->findChild<MessageInput*>("channel_composer"); }
    QAbstractButton* emojiButton(ChatView* chat) const { return composer(chat)->findChild<QAbstractButton*>("composer_emoji"); }
    // The picker the emoji button opened, once its load has added the personal section.
    CustomEmojiPickerDialog* openPicker(ChatView* chat) const {
        QTest::mouseClick(emojiButton(chat), Qt::LeftButton);
        CustomEmojiPickerDialog* picker = nullptr;
        waitUntil([&] {
            picker = shownPicker();
            if (!picker)
                return false;
            const QList<EmojiPickerSection>& sections = picker->state().sections();
            return std::any_of(sections.begin(), sections.end(),
                               [](const EmojiPickerSection& s) { return s.id == QStringLiteral("personal"); });
        });
        return picker;
    }
    CustomEmojiPickerDialog* shownPicker() const {
        for (EmojiPickerOverlay* overlay : gate->findChildren<EmojiPickerOverlay*>()) {
            if (overlay->isVisible())
                return overlay->picker();
        }
        return nullptr;
    }
    static QStringList mostUsedOf(CustomEmojiPickerDialog* picker) { return picker->state().sections().first().mostUsed; }
};

TEST_F(EmojiPickerComposerTest, TheEmojiButtonsPickerPutsWhatIsPickedAtTheCaretAndRemembersIt) {
    coreServer().community().emojis.personal[userId.toStdString()] = Json::array(
        {{{"id", kPartyCatId.toStdString()}, {"name", "party_cat"}, {"url", "/files/emojis/" + kPartyCatId.toStdString()}}});
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    ComposerField* field = composerOf(chat);

    // Anchored 8 px above the button and over it (the composer's other actions may still be
    // sliding in), 440 wide, with the keys in its search field.
    CustomEmojiPickerDialog* picker = openPicker(chat);
    ASSERT_NE(picker, nullptr);
    const QRect button(emojiButton(chat)->mapTo(gate.get(), QPoint(0, 0)), emojiButton(chat)->size());
    EXPECT_EQ(picker->geometry().bottom() + 1, button.top() - 8);
    EXPECT_EQ(picker->width(), 440);
    EXPECT_LT(std::abs(picker->geometry().center().x() - button.center().x()), button.width());
    EXPECT_TRUE(picker->searchField()->hasFocus());
    EXPECT_TRUE(mostUsedOf(picker).isEmpty());

    // Typing searches, Enter picks the first match: the picker closes and the field takes it.
    QTest::keyClicks(picker->searchField(), QStringLiteral("grinning face"));
    ASSERT_EQ(picker->grid()->sections().size(), 1);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    waitUntil([&] { return !shownPicker(); });
    EXPECT_EQ(field->text(), QStringLiteral("😀"));
    EXPECT_TRUE(field->hasFocus());

    // The next picker lists it as most used; arrows move from the search into the results.
    picker = openPicker(chat);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(mostUsedOf(picker), QStringList{QStringLiteral("😀")});
    QTest::keyClicks(picker->searchField(), QStringLiteral("party"));
    QTest::keyClick(picker->searchField(), Qt::Key_Down);
    EXPECT_TRUE(picker->grid()->hasFocus());
    ASSERT_TRUE(picker->footer()->hover());
    EXPECT_EQ(picker->footer()->hover()->name, QStringLiteral(":party_cat:"));
    QTest::keyClick(picker->grid(), Qt::Key_Return);
    waitUntil([&] { return !shownPicker(); });
    // The composer asks for shortcodes; sending turns the personal emoji's into a token.
    EXPECT_EQ(field->text(), QStringLiteral("😀:party_cat:"));
    QTest::keyClick(field, Qt::Key_Return);
    const QString token = QStringLiteral("<:party_cat:") + kPartyCatId + u'>';
    const std::string sent = (QStringLiteral("😀<:party_cat:") + kPartyCatId).toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const auto& stored = coreServer().community().messages.messages;
        return !stored.empty() && stored.back().message.value("content", "").starts_with(sent);
    }));

    // Newest first, the token as recorded; Escape and a click outside close without a pick.
    picker = openPicker(chat);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(mostUsedOf(picker), (QStringList{token, QStringLiteral("😀")}));
    QTest::keyClick(picker->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shownPicker(); }));
    picker = openPicker(chat);
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(waitUntil([&] { return !shownPicker(); }));
    EXPECT_EQ(field->text(), QString());
}

} // namespace
} // namespace belmiq::testing

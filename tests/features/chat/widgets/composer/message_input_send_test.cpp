/*
 * Follows a text from the field to the host: the length limit and its counter, the offer to send a
 * long text as a file, and the replacement of custom emoji names. Sends are recorded in requests,
 * and verdict sets whether the host takes the text, which empties the field, or keeps it, which
 * leaves it there. PromptGate replaces the real question, so a test can look at the composer while
 * the answer is still open. The real dialog and the warm-up at construction have tests of their
 * own.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/custom_emoji.h"
#include "core/services/custom_emoji_service.h"
#include "features/chat/widgets/composer/send_as_file_dialog.h"
#include "tests/features/chat/widgets/composer/composer_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorosignal.h>

using namespace belmiq;
using belmiq::testing::ComposerTest;
using belmiq::testing::waitUntil;

namespace {

QString repeated(const QString& unit, int times) {
    return unit.repeated(times);
}

const QString kGrin = QStringLiteral("\U0001F600"); // two UTF-16 units, one code point

struct LimitCase {
    const char* name;
    QString text;
    QString counter; // empty: no counter
    bool overLimit;
};

class ComposerLimit : public ComposerTest, public ::testing::WithParamInterface<LimitCase> {};

// Without a way to send files, an over-long text is refused with a notice and stays.
TEST_P(ComposerLimit, CountsCodePointsAndRefusesOnlyPastTheLimit) {
    const LimitCase& c = GetParam();
    field()->setText(c.text);
    auto* counter = part<QLabel>("composer_counter");
    // isVisibleTo asks whether the label would show if the input did, so the check does not depend
    // on the window being on screen.
    EXPECT_EQ(counter->isVisibleTo(input), !c.counter.isEmpty());
    if (!c.counter.isEmpty()) {
        EXPECT_EQ(counter->text(), c.counter);
    }
    EXPECT_EQ(input->isOverLimit(), c.overLimit);
    // The danger colour belongs to texts over the limit alone; at exactly 4000 the counter is
    // visible but not red.
    EXPECT_EQ(counter->styleSheet().contains(AppColors::danger().name(QColor::HexArgb)), c.overLimit);
    EXPECT_EQ(part<QWidget>("composer_send")->isEnabled(), !c.overLimit);

    QTest::keyClick(field(), Qt::Key_Return); // Enter runs the send path even when the button is off
    EXPECT_EQ(requests.size(), c.overLimit ? 0 : 1);
    EXPECT_EQ(notices->isShowing(), c.overLimit);
    if (c.overLimit) {
        EXPECT_EQ(notices->text(), "Message too long (max 4000 characters)");
        EXPECT_EQ(field()->text(), c.text);
    }
}

// The counter appears from 3800 on, and 4000 itself is still allowed. kGrin separates the ways of
// counting: 4000 of them are 8000 UTF-16 units and must pass, while 4001 must not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerLimit,
    ::testing::Values(LimitCase{"3799 letters show no counter", repeated("a", 3799), "", false},
                      LimitCase{"3800 letters show the counter", repeated("a", 3800), "3800/4000", false},
                      LimitCase{"3999 emoji", repeated(kGrin, 3999), "3999/4000", false},
                      LimitCase{"3999 emoji and a letter", repeated(kGrin, 3999) + "a", "4000/4000", false},
                      LimitCase{"4000 emoji count 4000 not 8000", repeated(kGrin, 4000), "4000/4000", false},
                      LimitCase{"4001 emoji are over", repeated(kGrin, 4001), "4001/4000", true},
                      LimitCase{"4000 letters and one emoji are over", repeated("a", 4000) + kGrin, "4001/4000", true}),
    belmiq::testing::NamedCase());

TEST_F(ComposerTest, TheCounterUsesTheHostsDenominatorButTheLimitStays4000) {
    // Changes just the number shown after the slash. 3900 is past 2000 but under 4000, so it is
    // not over the limit.
    input->setMaxLength(2000);
    field()->setText(repeated("a", 3900));
    EXPECT_EQ(part<QLabel>("composer_counter")->text(), "3900/2000");
    EXPECT_FALSE(input->isOverLimit());
    field()->setText("short");
    EXPECT_FALSE(part<QLabel>("composer_counter")->isVisibleTo(input)) << "the counter goes once the text is short again";
}

TEST_F(ComposerTest, ATextTheHostKeepsStaysWithItsReply) {
    // An upload runs, the session ended: the host answers "kept" and nothing is lost.
    verdict = ComposerSendVerdict::kept;
    input->setUploading(true);
    input->setReply(ComposerReply{QStringLiteral("m-1"), QStringLiteral("Bea"), QString()});
    QTest::keyClicks(field(), QStringLiteral("do not lose me"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(field()->text(), "do not lose me");
    EXPECT_FALSE(part<QWidget>("composer_send")->isVisibleTo(input)) << "the send button is a spinner while uploading";
    EXPECT_TRUE(part<QWidget>("composer_send_spinner")->isVisibleTo(input));

    // The upload flag is still set here, so it is the verdict and not the spinner that decides
    // whether the text goes.
    verdict = ComposerSendVerdict::taken;
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(field()->text(), "");
}

// Holds the send-as-file question open until the test answers it.
class PromptGate : public QObject {
    Q_OBJECT
public:
    int asked = 0;
    int askedCount = 0;
    // Counted up when waitForGate resumes, which tells a test that an answer was received and not
    // merely emitted.
    int answersSeen = 0;

    // Answers and waits until the composer has acted on the answer.
    bool answer(bool yes) {
        // Read before the emit, because the waiting coroutine may resume inside it and raise the
        // counter at once.
        const int seen = answersSeen;
        emit answered(yes);
        return belmiq::testing::waitUntil([this, seen] { return answersSeen > seen; });
    }
signals:
    // waitForGate awaits this signal. An emit while nobody is waiting is lost, so the question has
    // to be asked before answer() is called.
    void answered(bool yes);
};

// A free function that gets the gate as a parameter, so the pointer lives in the coroutine's frame
// and does not depend on the prompt lambda's captures. The gate must outlive the wait.
QCoro::Task<bool> waitForGate(PromptGate* gate) {
    const bool yes = co_await qCoro(gate, &PromptGate::answered);
    ++gate->answersSeen; // the composer goes on from here at once
    co_return yes;
}

class ComposerSendAsFile : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        input->setCanSendAsFile(true);
        // The capture holds a pointer to the fixture's gate under the same name, hence the arrows
        // inside.
        input->setSendAsFilePrompt([gate = &gate](QWidget*, int count) {
            ++gate->asked;
            gate->askedCount = count;
            return waitForGate(gate);
        });
        field()->setText(longText);
    }
    PromptGate gate;
    // One code point over the limit, though 8002 UTF-16 units long.
    const QString longText = repeated(kGrin, 4001);
};

TEST_F(ComposerSendAsFile, AConfirmedOfferSendsTheTextAsAFile) {
    EXPECT_TRUE(part<QWidget>("composer_send")->isEnabled()) << "with files allowed the long text is not blocked";
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(gate.asked, 1);
    // The question gets the count in code points, 4001 and not 8002.
    EXPECT_EQ(gate.askedCount, 4001);
    // Nothing reaches the host while the question is open.
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_TRUE(gate.answer(true));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].asFile);
    EXPECT_EQ(requests[0].text, longText);
    EXPECT_EQ(field()->text(), "");
}

TEST_F(ComposerSendAsFile, ARefusedOrDeclinedOfferKeepsTheText) {
    // Saying yes to the question is not enough: the request goes out, but the text stays because
    // the host keeps it. The second round declines, so the count remains at 1.
    verdict = ComposerSendVerdict::kept; // the host's attachment list is full
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(gate.answer(true));
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(field()->text(), longText);

    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(gate.answer(false));
    EXPECT_EQ(requests.size(), 1) << "cancelling sends nothing";
    EXPECT_EQ(field()->text(), longText);
}

TEST_F(ComposerSendAsFile, AnAnswerAfterTheComposerWentIsIgnored) {
    QTest::keyClick(field(), Qt::Key_Return);
    // Deleted while the question is still open. The gate belongs to the fixture, so the answer
    // still arrives, and whatever waited for it must neither touch the dead input nor send.
    delete input;
    ASSERT_TRUE(gate.answer(true));
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(ComposerTest, TheSendAsFileDialogAsksWithTheCountAndAnswersItsButton) {
    for (const char* button : {"send_as_file_cancel", "send_as_file_confirm"}) {
        std::optional<bool> answer;
        auto asked = SendAsFileDialog::ask(window.get(), 4321);
        QCoro::connect(std::move(asked), window.get(), [&answer](bool yes) { answer = yes; });
        // The QPointer turns null when the dialog is destroyed, so the wait below covers both the
        // answer and the dialog's removal.
        QPointer<QWidget> dialog = window->findChild<QWidget*>(QStringLiteral("send_as_file_dialog"));
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("send_as_file_body"))->text().contains("4321"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value() && !dialog; }));
        // Wrapped in QByteArray to compare the characters; two bare const char* would compare
        // addresses.
        EXPECT_EQ(*answer, QByteArray(button) == "send_as_file_confirm");
    }
}

TEST_F(ComposerTest, CustomShortNamesTurnIntoTokensOnSend) {
    // Built with empty clients, as the one emoji the test needs is put into it by hand.
    CustomEmojiService service(CustomEmojiService::Clients{});
    CustomEmojiService::setInstance(&service);
    CustomEmoji party;
    party.id = QStringLiteral("0a1b2c3d-0001");
    party.name = QStringLiteral("party");
    party.sourceServerId = QStringLiteral("5e5e5e5e-0001");
    service.addToOwned({party});
    const QString token = party.toToken();

    // Three cases in one text: a known name in other capitals becomes the token, an unknown name
    // stays as typed, and a token already there passes through unchanged.
    field()->setText(QStringLiteral("go :PARTY: and :unknown: and ") + token);
    QTest::keyClick(field(), Qt::Key_Return);
    // Unhooked before the first assertion, because a failing ASSERT returns at once and would
    // leave the instance pointing at a destroyed local.
    CustomEmojiService::setInstance(nullptr);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].text, "go " + token + " and :unknown: and " + token);
}

TEST_F(ComposerTest, TheWarmUpRunsOnceAtTheStartForItsKindOfHost) {
    // The single false comes from the input that the fixture has already built; constructing one
    // for direct messages adds a true, with no call in between.
    EXPECT_EQ(warmUp.runs, QList<bool>{false});
    MessageInput dm(MessageInput::Host::directMessage);
    EXPECT_EQ(warmUp.runs, (QList<bool>{false, true}));
}

} // namespace

#include "message_input_send_test.moc"

/*
 * Walks through the dialogs for setting up end-to-end encryption and for restoring it with the
 * twelve-word phrase, pressing their buttons and reading their labels. Several devices of one
 * account share a test server: the first enrols and publishes its identity, and another proves the
 * phrase by restoring from it. Failures are produced by switching off or damaging the server's key
 * directory, after which the same dialog must still be usable. Time runs on a manual clock, so the
 * clipboard's expiry is tested without waiting.
 */
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "features/e2ee/widgets/e2ee_enroll_flow.h"
#include "features/e2ee/widgets/e2ee_restore_flow.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::ShownDialog;
using belmiq::testing::waitUntil;

namespace {

// Dialogs in the cases get a pointer to the clock below. As a fixture member it outlives the local
// variables of a test body, dialogs included.
class E2eeFlowsTest : public belmiq::testing::E2eeDevicesTest {
protected:
    // The clipboard belongs to the whole process, so a phrase copied in one case would still be
    // there in the next.
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        E2eeDevicesTest::TearDown();
    }
    // The words the phrase step shows, in order.
    static QStringList shownWords(const ShownDialog& dialog) {
        QStringList words;
        // Positions count from 1, as in the labels. A cell reads like "3 apple", and section from
        // field 1 on drops the number. A missing cell adds an empty string, so the list keeps
        // twelve entries and the caller has to look for empty ones.
        for (int position = 1; position <= 12; ++position) {
            const auto* cell = dialog.find<QLabel>(QStringLiteral("e2ee_phrase_word_%1").arg(position));
            words << (cell ? cell->text().section(u' ', 1) : QString());
        }
        return words;
    }
    // A hidden error label may still hold an old text, so it counts as no error.
    static QString errorShown(const ShownDialog& dialog, const char* label) {
        const auto* error = dialog.find<QLabel>(QString::fromLatin1(label));
        return error && error->isVisible() ? error->text() : QString();
    }

    // Stands still until a case calls advance.
    ManualClock clock;
};

} // namespace

// Follows one dialog through intro, phrase and confirmation, including a wrong answer and a step
// back, and ends by restoring on a second device.
TEST_F(E2eeFlowsTest, EnrolmentShowsThePhraseOnceChecksTwoWordsAndCommitsIt) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.evaluate());
    ASSERT_EQ(alice->service.status(), E2eeStatus::needsEnrollment);
    E2eeEnrollFlow* flow = nullptr;
    // The function both hands the flow to the dialog and keeps a pointer to it, since the checks
    // need the flow's own step, positions and fields.
    ShownDialog dialog([&] { return flow = new E2eeEnrollFlow(alice->service, false, &clock); });
    // Taken as a baseline, so the later checks count what this dialog sends and not what happened
    // before it.
    const int publishes = requests("PUT /keys/identity");

    ASSERT_TRUE(dialog.click("e2ee_intro_continue"));
    ASSERT_EQ(flow->step(), E2eeEnrollFlow::Step::phrase);
    const QStringList words = shownWords(dialog);
    ASSERT_EQ(words.size(), 12);
    // shownWords always gives twelve entries, so the size alone proves little; this shows that
    // none of the cells was missing or blank.
    EXPECT_FALSE(words.contains(QString()));
    EXPECT_EQ(requests("PUT /keys/identity"), publishes) << "nothing is sent before the commit";

    // The copied phrase leaves the clipboard after a while; the button stays in its copied form.
    ASSERT_TRUE(dialog.click("e2ee_phrase_copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), words.join(u' '));
    EXPECT_EQ(dialog.find<QPushButton>("e2ee_phrase_copy")->text(), l10n::tr("e2ee_phrase_copied"));
    // Tests the exact limit: one millisecond before it the phrase is still there, with the next
    // one it is gone.
    clock.advance(E2eeEnrollFlow::kClipboardClearMs - 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), words.join(u' '));
    clock.advance(1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    ASSERT_TRUE(dialog.click("e2ee_phrase_written"));
    ASSERT_EQ(flow->step(), E2eeEnrollFlow::Step::confirm);
    // Positions count from 1 and the word list from 0, hence words[position - 1] throughout. Not
    // const, because going back draws a new pair.
    QList<int> positions = flow->positions();
    ASSERT_EQ(positions.size(), 2);
    EXPECT_LT(positions[0], positions[1]);
    // A wrong first word stops the check; nothing is sent and the fields keep their text.
    flow->wordField(positions[0])->setText(words[positions[0] - 1] + u's');
    flow->wordField(positions[1])->setText(words[positions[1] - 1]);
    // The second word is right, so a single wrong word is enough to stop the commit.
    ASSERT_TRUE(dialog.click("e2ee_confirm_done"));
    EXPECT_EQ(errorShown(dialog, "e2ee_confirm_error"), l10n::tr("e2ee_confirm_wrong"));
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(requests("PUT /keys/identity"), publishes);

    // Back and on again draws new positions; a field of an earlier position keeps its text.
    const QString typedBefore = flow->wordField(positions[0])->text();
    ASSERT_TRUE(dialog.click("e2ee_confirm_back"));
    EXPECT_EQ(flow->step(), E2eeEnrollFlow::Step::phrase);
    EXPECT_EQ(dialog.find<QPushButton>("e2ee_phrase_copy")->text(), l10n::tr("e2ee_phrase_copied"));
    ASSERT_TRUE(dialog.click("e2ee_phrase_written"));
    const int earlier = positions[0];
    positions = flow->positions();
    // The draw is random, so the earlier position may or may not be in the new pair. The text can
    // be compared only if it is.
    if (positions.contains(earlier)) {
        EXPECT_EQ(flow->wordField(earlier)->text(), typedBefore);
    }
    // Blanks around a word and capitals do not matter.
    for (int position : positions)
        flow->wordField(position)->setText(QStringLiteral("  ") + words[position - 1].toUpper() + u' ');
    ASSERT_TRUE(dialog.click("e2ee_confirm_done"));
    ASSERT_TRUE(waitUntil([&] { return dialog.closed(); }));
    EXPECT_EQ(dialog.answer(), std::optional<bool>(true));
    EXPECT_EQ(alice->service.status(), E2eeStatus::ready);
    // Compares what the server has stored with what the device holds, so a commit that changes
    // just one of them fails.
    EXPECT_EQ(server.keys().identities.value(alice->id()).identityPub, alice->service.identity()->publicKeyBase64());
    // The published identity is the phrase's: a second device restores it from the words shown.
    auto laptop = device("alice@example.com");
    EXPECT_EQ(int(awaitTask(laptop->service.restore(words.join(u' '))).outcome), int(RestoreOutcome::ok));
}

// A statistical check with a negligible risk of failing by chance. With an even draw a given
// position is missed with probability 10/12 each time, which over 400 draws comes to about 10 to
// the power of -32.
TEST_F(E2eeFlowsTest, ConfirmPositionsAreTwoDistinctWordsInAscendingOrder) {
    QSet<int> seen;
    for (int draw = 0; draw < 400; ++draw) {
        const QList<int> positions = drawConfirmPositions();
        ASSERT_EQ(positions.size(), 2);
        ASSERT_LT(positions[0], positions[1]);
        ASSERT_GE(positions[0], 1);
        ASSERT_LE(positions[1], 12);
        seen << positions[0] << positions[1];
    }
    EXPECT_EQ(seen.size(), 12) << "every position gets drawn";
}

// A failed commit must not create a new phrase: the user has already written down the one shown,
// and that is the one the last restore uses.
TEST_F(E2eeFlowsTest, AFailedCommitStaysOnTheConfirmStepAndCommitsTheSamePhraseAgain) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.evaluate());
    E2eeEnrollFlow* flow = nullptr;
    ShownDialog dialog([&] { return flow = new E2eeEnrollFlow(alice->service, false, &clock); });
    ASSERT_TRUE(dialog.click("e2ee_intro_continue"));
    const QStringList words = shownWords(dialog);
    ASSERT_TRUE(dialog.click("e2ee_phrase_written"));
    for (int position : flow->positions())
        flow->wordField(position)->setText(words[position - 1]);

    // The words typed are correct, so the check passes and the commit itself is what fails on the
    // server.
    server.keys().disabled = true;
    ASSERT_TRUE(dialog.click("e2ee_confirm_done"));
    ASSERT_TRUE(waitUntil([&] { return !flow->busy(); }));
    EXPECT_EQ(errorShown(dialog, "e2ee_confirm_error"), l10n::tr("e2ee_disabled_headline"));
    EXPECT_FALSE(dialog.closed());
    EXPECT_EQ(flow->step(), E2eeEnrollFlow::Step::confirm);

    server.keys().disabled = false;
    // Pressed again without filling in the fields, so they must have kept their words through the
    // failure.
    ASSERT_TRUE(dialog.click("e2ee_confirm_done"));
    ASSERT_TRUE(waitUntil([&] { return dialog.closed(); }));
    EXPECT_EQ(dialog.answer(), std::optional<bool>(true));
    auto laptop = device("alice@example.com");
    EXPECT_EQ(int(awaitTask(laptop->service.restore(words.join(u' '))).outcome), int(RestoreOutcome::ok))
        << "the same prepared phrase was committed";
}

TEST(E2eeRestoreMessagesTest, EveryOutcomeHasItsMessage) {
    struct Case {
        RestoreResult result;
        QString expected;
    };
    // Three entries are easy to miss: a bad phrase without a detail falls back to the checksum
    // message, a missing session reads the same as an unavailable server, and success gives no
    // text. Several unknown words are joined with a comma and a blank.
    const QList<Case> cases = {
        {{RestoreOutcome::badPhrase, PhraseError::wrongLength, {}, false}, l10n::tr("e2ee_restore_err_length")},
        {{RestoreOutcome::badPhrase, PhraseError::unknownWord, {"zzz", "qqq"}, false},
         l10n::trArgs("e2ee_restore_err_unknown", {{"words", "zzz, qqq"}})},
        {{RestoreOutcome::badPhrase, PhraseError::badChecksum, {}, false}, l10n::tr("e2ee_restore_err_checksum")},
        {{RestoreOutcome::badPhrase, std::nullopt, {}, false}, l10n::tr("e2ee_restore_err_checksum")},
        {{RestoreOutcome::wrongPhrase, std::nullopt, {}, false}, l10n::tr("e2ee_restore_err_wrong")},
        {{RestoreOutcome::noPublishedKey, std::nullopt, {}, false}, l10n::tr("e2ee_restore_err_none")},
        {{RestoreOutcome::storageFailed, std::nullopt, {}, false}, l10n::tr("e2ee_err_storage")},
        {{RestoreOutcome::disabled, std::nullopt, {}, false}, l10n::tr("e2ee_disabled_headline")},
        {{RestoreOutcome::unavailable, std::nullopt, {}, false}, l10n::tr("e2ee_err_unavailable")},
        {{RestoreOutcome::noSession, std::nullopt, {}, false}, l10n::tr("e2ee_err_unavailable")},
        {{RestoreOutcome::ok, std::nullopt, {}, false}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restoreErrorText(c.result), c.expected) << int(c.result.outcome);
    // The table compares two results of the same translation, which would also match if the text
    // had no place for the words. This makes sure they really appear in it.
    EXPECT_NE(l10n::trArgs("e2ee_restore_err_unknown", {{"words", "zzz, qqq"}}).indexOf("zzz, qqq"), -1);
}

// The count decides whether the restore button is enabled, so a phrase pasted with line breaks or
// tabs must count like one with single blanks. Runs of white space separate once, and those at
// either end add nothing.
TEST(E2eeRestoreMessagesTest, WordsAreCountedAcrossAnyWhiteSpace) {
    EXPECT_EQ(phraseWordCount(QString()), 0);
    EXPECT_EQ(phraseWordCount(QStringLiteral("  one\ttwo\n three  ")), 3);
    EXPECT_EQ(phraseWordCount(QStringLiteral("a b c d e f g h i j k")), 11);
    EXPECT_EQ(phraseWordCount(QStringLiteral("\na\tb c\n\nd e f g h i j k l\t")), 12);
}

// One dialog goes through every stage in turn: too few words, too many, unknown words, a damaged
// server and finally success. The field and button are looked up once, so the dialog must keep
// them throughout.
TEST_F(E2eeFlowsTest, RestoreUnlocksWithThePhraseAndStaysUsableAfterEachError) {
    auto alice = device("alice@example.com");
    const QString phrase = enrol(*alice);
    auto laptop = device("alice@example.com");
    awaitTask(laptop->service.evaluate());
    // The account already has a published identity which this new device does not hold, so it has
    // to restore rather than enrol.
    ASSERT_EQ(laptop->service.status(), E2eeStatus::needsRestore);
    E2eeRestoreFlow* flow = nullptr;
    ShownDialog dialog([&] { return flow = new E2eeRestoreFlow(laptop->service, QStringLiteral("0123abcd0123abcd")); });
    auto* field = dialog.find<QPlainTextEdit>("e2ee_restore_phrase");
    auto* submit = dialog.find<QPushButton>("e2ee_restore_submit");
    EXPECT_NE(dialog.find<QLabel>("e2ee_restore_known_key")->text().indexOf("0123abcd0123abcd"), -1);

    QStringList words = phrase.split(u' ');
    field->setPlainText(words.mid(0, 11).join(u' '));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(dialog.find<QLabel>("e2ee_restore_words_counted")->text(),
              l10n::trArgs("e2ee_restore_words_counted", {{"n", "11"}}));
    // A blank followed by a line break separates two words once, so this makes 12 + 1 = 13.
    field->setPlainText(words.join(QStringLiteral(" \n")) + QStringLiteral(" extra"));
    EXPECT_FALSE(submit->isEnabled()) << "13 words";

    QStringList unknown = words;
    // Two words are replaced and none added, so the count stays at 12 and the button is enabled;
    // the unknown words come to light on submitting. The message lists them in phrase order and in
    // lower case: "Zzzy" appears as "zzzy".
    unknown[3] = QStringLiteral("Zzzy");
    unknown[7] = QStringLiteral("qqqx");
    field->setPlainText(unknown.join(u'\t'));
    ASSERT_TRUE(submit->isEnabled());
    ASSERT_TRUE(dialog.click("e2ee_restore_submit"));
    ASSERT_TRUE(waitUntil([&] { return !flow->busy(); }));
    EXPECT_EQ(errorShown(dialog, "e2ee_restore_error"),
              l10n::trArgs("e2ee_restore_err_unknown", {{"words", "zzzy, qqqx"}}));

    // A damaged backup on the server makes the service throw: the dialog answers and stays usable.
    const devserver::KeyDirectoryState::PublishedIdentity published = server.keys().identities.value(alice->id());
    // The identity and the backup are kept here so that both can be put back for the last attempt.
    const Json backup = server.keys().backups.value(alice->id());
    auto bob = device("bob@example.com");
    enrol(*bob);
    // With another user's public key in place, the correct phrase no longer fits the published
    // identity, and the backup is replaced as well.
    server.keys().identities[alice->id()].identityPub = server.keys().identities.value(bob->id()).identityPub;
    server.keys().backups[alice->id()] = Json{{"blob", "AAAA"}};
    // Bob's device was created and enrolled in the meantime, so the laptop has to be made the
    // active one again before it sends anything.
    laptop->use();
    field->setPlainText(phrase);
    ASSERT_TRUE(dialog.click("e2ee_restore_submit"));
    ASSERT_TRUE(waitUntil([&] { return !flow->busy(); }));
    EXPECT_EQ(errorShown(dialog, "e2ee_restore_error"), l10n::tr("e2ee_err_unavailable"));
    EXPECT_TRUE(submit->isEnabled());

    server.keys().identities[alice->id()] = published;
    server.keys().backups[alice->id()] = backup;
    // The phrase is not entered again: the failed attempt must have left it in the field.
    ASSERT_TRUE(dialog.click("e2ee_restore_submit"));
    ASSERT_TRUE(waitUntil([&] { return dialog.closed(); }));
    EXPECT_EQ(dialog.answer(), std::optional<bool>(true));
    EXPECT_EQ(laptop->service.status(), E2eeStatus::ready);
}

// Starting over replaces an identity, so it takes a ticked warning and a completed enrolment.
// Leaving at either point has to leave the device as it was.
TEST_F(E2eeFlowsTest, StartingOverAsksForTheWarningAndAClosedEnrolmentChangesNothing) {
    auto alice = device("alice@example.com");
    enrol(*alice);
    auto laptop = device("alice@example.com");
    awaitTask(laptop->service.evaluate());
    E2eeRestoreFlow* flow = nullptr;
    ShownDialog dialog([&] { return flow = new E2eeRestoreFlow(laptop->service, std::nullopt); });
    // Without a known key the label still exists but stays hidden.
    EXPECT_FALSE(dialog.find<QLabel>("e2ee_restore_known_key")->isVisible());
    ASSERT_TRUE(dialog.click("e2ee_lost_phrase"));
    ASSERT_TRUE(flow->startingOver());
    auto* create = dialog.find<QPushButton>("e2ee_start_over_confirm");
    auto* ack = dialog.find<QCheckBox>("e2ee_start_over_ack");
    EXPECT_FALSE(create->isEnabled());
    ack->setChecked(true);
    EXPECT_TRUE(create->isEnabled());
    ASSERT_TRUE(dialog.click("e2ee_start_over_cancel"));
    EXPECT_FALSE(flow->startingOver());
    ASSERT_TRUE(dialog.click("e2ee_lost_phrase"));
    // Otherwise a second visit to this step would find the button enabled without the warning
    // having been accepted again.
    EXPECT_FALSE(ack->isChecked()) << "cancelling unticks the warning";
    ack->setChecked(true);

    // The enrolment opens over the restore dialog; closing it leaves the start-over step.
    ASSERT_TRUE(dialog.click("e2ee_start_over_confirm"));
    RivovurDialogShell* enrolment = nullptr;
    // The enrolment is opened by the flow, so the test has no pointer to it. It is found among the
    // top-level windows as a visible shell other than the restore dialog that contains an
    // enrolment flow.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shell = qobject_cast<RivovurDialogShell*>(top); shell && shell != &dialog.shell() &&
                                                                     shell->isVisible() &&
                                                                     shell->findChild<E2eeEnrollFlow*>())
                enrolment = shell;
        return enrolment != nullptr;
    }));
    enrolment->reject();
    ASSERT_TRUE(waitUntil([&] { return !enrolment->isVisible(); }));
    // Gives the restore flow time to react to the closed enrolment. The checks below expect that
    // nothing has changed and would pass too early without it.
    QTest::qWait(20);
    EXPECT_FALSE(dialog.closed());
    EXPECT_TRUE(flow->startingOver());
    EXPECT_TRUE(ack->isChecked());
    EXPECT_EQ(laptop->service.status(), E2eeStatus::needsRestore);
}

// Pictures of every step, dark and light, for looking at them.
TEST_F(E2eeFlowsTest, PicturesOfTheFlows) {
    // Ends the case before any device is enrolled; it is then reported as skipped.
    if (qEnvironmentVariable("BELMIQ_SHOTS_DIR").isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    auto alice = device("alice@example.com");
    const QString phrase = enrol(*alice);
    auto fresh = device("erin@example.com");
    awaitTask(fresh->service.evaluate());
    // Keeps the current dialog alive while it is photographed. Assigning the next one destroys the
    // one before.
    std::unique_ptr<ShownDialog> shown;
    // Returns a function that builds the dialog and moves it to the given step. The step is
    // captured by value because the parameter is gone by the time the function runs; the rest are
    // locals of the test and may be referenced.
    const auto enrolAt = [&](int step) {
        return [&, step]() -> QWidget* {
            E2eeEnrollFlow* flow = nullptr;
            shown = std::make_unique<ShownDialog>([&] { return flow = new E2eeEnrollFlow(fresh->service, false, &clock); });
            if (step >= 1)
                shown->click("e2ee_intro_continue");
            if (step >= 2) {
                shown->click("e2ee_phrase_written");
                // One field gets a word and the other stays empty, so the check fails and the
                // picture shows the error. As nothing is committed, the same device can serve for
                // all three enrolment pictures.
                flow->wordField(flow->positions()[0])->setText(QStringLiteral("apple"));
                shown->click("e2ee_confirm_done");
            }
            return &shown->shell();
        };
    };
    belmiq::testing::saveInBothThemes("enrol_intro", enrolAt(0));
    belmiq::testing::saveInBothThemes("enrol_phrase", enrolAt(1));
    belmiq::testing::saveInBothThemes("enrol_confirm_wrong", enrolAt(2));
    auto laptop = device("alice@example.com");
    awaitTask(laptop->service.evaluate());
    belmiq::testing::saveInBothThemes("restore", [&]() -> QWidget* {
        shown = std::make_unique<ShownDialog>(
            [&] { return new E2eeRestoreFlow(laptop->service, QStringLiteral("9f3c2a71be04d5e8")); });
        // Fields 0 to 6 are the first seven words, which shows the dialog with an incomplete
        // phrase.
        shown->find<QPlainTextEdit>("e2ee_restore_phrase")->setPlainText(phrase.section(u' ', 0, 6));
        return &shown->shell();
    });
    belmiq::testing::saveInBothThemes("restore_start_over", [&]() -> QWidget* {
        shown = std::make_unique<ShownDialog>([&] { return new E2eeRestoreFlow(laptop->service, std::nullopt); });
        shown->click("e2ee_lost_phrase");
        return &shown->shell();
    });
}

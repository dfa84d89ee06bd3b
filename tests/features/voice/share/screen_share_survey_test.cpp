/*
 * Checks when the screen share survey may be shown and what its dialog sends, using the fixture's
 * core server and a clock moved by hand. The first test calls the survey's rules directly, with
 * preferences prepared for each case. The second goes through the dialog: open, rate, a refused
 * send, a successful send, then silence after opting out. Both depend on the fixture's
 * preferences, which hold the time of the last question and the opt-out, so the order of steps
 * inside a test matters.
 */
#include "core/utils/clock.h"
#include "features/voice/services/share/screen_share_survey.h"
#include "features/voice/widgets/share/screen_share_survey_dialog.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class ScreenShareSurveyTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The survey takes its time from this shared instance, so advancing the member below moves
        // it through a whole pause without waiting.
        Clock::setInstance(&clock);
    }
    void TearDown() override {
        // The instance points at a member of this fixture, so it is withdrawn here; otherwise the
        // pointer would dangle once the fixture is destroyed.
        Clock::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    devserver::AccountSettingsRoutes& settings() { return coreServer().accountSettings(); }
    qint64 nowMs() const { return clock.now().toMSecsSinceEpoch(); }

    ManualClock clock;
};

TEST_F(ScreenShareSurveyTest, AskedAfterLongEnoughSharesAtMostOnceADay) {
    struct Case {
        const char* name;
        bool guest = false, selfHosted = false;
        qint64 durationMs = 60000;
        std::function<void(Preferences&, qint64 now)> before;
        bool asked;
    };
    const qint64 day = ScreenShareSurvey::kPauseMs;
    // The length limit is inclusive: 29999 ms is refused and 30000 ms accepted. A time of asking
    // that lies ahead of the clock does not block the question.
    const Case cases[] = {
        {"a first long share", false, false, 60000, {}, true},
        {"29 seconds", false, false, 29999, {}, false},
        {"30 seconds", false, false, 30000, {}, true},
        {"a guest", true, false, 60000, {}, false},
        {"self-hosted", false, true, 60000, {}, false},
        {"opted out", false, false, 60000, [](Preferences& p, qint64) { p.setBool("screen_share_survey_never", true); },
         false},
        {"asked a minute ago", false, false, 60000,
         [](Preferences& p, qint64 now) { p.setInt("screen_share_survey_asked_at", now - 60000); }, false},
        {"asked a day ago", false, false, 60000,
         [day](Preferences& p, qint64 now) { p.setInt("screen_share_survey_asked_at", now - day); }, true},
        {"asked in the future: the clock went back", false, false, 60000,
         [](Preferences& p, qint64 now) { p.setInt("screen_share_survey_asked_at", now + 1000); }, true},
        {"only the older marker", false, false, 60000,
         [](Preferences& p, qint64) { p.setString("screen_share_survey_version", "1"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one preference store, so a marker left by the case before would decide
        // the next one.
        for (const QString& key : preferences.keys())
            preferences.remove(key);
        if (c.before)
            c.before(preferences, nowMs());
        EXPECT_EQ(ScreenShareSurvey::shouldAsk(c.guest, c.selfHosted, c.durationMs), c.asked);
    }
    // Asked once, the older marker goes and the next day comes round again.
    preferences.setString("screen_share_survey_version", "1");
    ScreenShareSurvey::markAsked();
    EXPECT_FALSE(preferences.contains("screen_share_survey_version"));
    EXPECT_FALSE(ScreenShareSurvey::shouldAsk(false, false, 60000));
    // The pause ends exactly at its length: one millisecond short still refuses, and the next one
    // brings the question back.
    clock.advance(day - 1);
    EXPECT_FALSE(ScreenShareSurvey::shouldAsk(false, false, 60000));
    clock.advance(1);
    EXPECT_TRUE(ScreenShareSurvey::shouldAsk(false, false, 60000));
}

TEST_F(ScreenShareSurveyTest, ARatingIsSentWithTheCommentAndAFailedSendKeepsTheDialog) {
    signIn(QStringLiteral("survey@example.com"));
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto openSurvey = [&] {
        ScreenShareSurveyDialog::askAfterShare(45000, &window);
        ScreenShareSurveyDialog* dialog = nullptr;
        // The condition also assigns the pointer, so if no dialog turns up before the wait ends,
        // null is returned and the caller's assertion stops the test.
        waitUntil([&] { return (dialog = window.findChild<ScreenShareSurveyDialog*>()) && dialog->isVisible(); });
        return dialog;
    };
    ScreenShareSurveyDialog* dialog = openSurvey();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(preferences.contains("screen_share_survey_asked_at")) << "asked from the moment it shows";
    auto* send = dialog->findChild<QPushButton*>("feedback_send");
    EXPECT_FALSE(send->isEnabled()) << "a comment alone is not a rating";
    dialog->findChild<QPlainTextEdit*>("share_survey_comment")->setPlainText("  The text was blurry  ");
    QTest::mouseClick(dialog->findChild<QToolButton*>("share_survey_star_4"), Qt::LeftButton);
    EXPECT_EQ(dialog->rating(), 4);
    dialog->findChild<QCheckBox*>("share_survey_never")->setChecked(true);
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        dialog->grab().save(QString::fromUtf8(dir) + QStringLiteral("/share_survey_dialog.png"));

    // The core refuses once: the dialog stays with what was typed, and nothing is opted out.
    settings().scriptNext("POST /feedback", {500, {{"error", "down"}}});
    // Counted before the refused send, so that the refusal must leave the number as it is and the
    // retry must raise it by exactly one.
    const qsizetype sentBefore = qsizetype(settings().feedback.size());
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->busy(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(preferences.contains("screen_share_survey_never"));
    EXPECT_EQ(qsizetype(settings().feedback.size()), sentBefore);

    // A successful send may delete the dialog, so it is watched through a guarded pointer: either
    // gone or hidden counts as closed.
    QPointer<ScreenShareSurveyDialog> shown(dialog);
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    ASSERT_EQ(qsizetype(settings().feedback.size()), sentBefore + 1);
    const Json& sent = settings().feedback.back();
    EXPECT_EQ(sent["category"], "screen_share");
    EXPECT_EQ(sent["rating"], 4);
    EXPECT_EQ(sent["message"], "The text was blurry");
    EXPECT_FALSE(sent.contains("metrics")) << "a share without samples sends none";
    EXPECT_EQ(preferences.getBool("screen_share_survey_never"), true);
    // Opted out: the next share asks nothing.
    clock.advance(ScreenShareSurvey::kPauseMs);
    // The share is long enough and the full pause has passed, so the opt-out is what must hold the
    // question back here.
    ScreenShareSurveyDialog::askAfterShare(45000, &window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.findChild<ScreenShareSurveyDialog*>() && window.findChild<ScreenShareSurveyDialog*>()->isVisible());
}

} // namespace

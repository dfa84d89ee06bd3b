/*
 * Drives the bot form's icon picker through a scripted upload that stays open until the test
 * starts a timer, so the form can be examined while it is busy. Each case starts from a draft with
 * an old icon, clicks the picker twice, lets the upload end, and compares the icon address in the
 * form's result and the note under the icon with the expected pair. The second test saves pictures
 * of an empty form in both brightnesses when BELMIQ_SHOTS_DIR names a folder.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/settings/widgets/bot_form_dialog.h"
#include "tests/support/wait.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

QString noteOf(const BotFormDialog& form) {
    return form.findChild<QLabel*>(QStringLiteral("bot_form_avatar_note"))->text();
}

void tapIcon(BotFormDialog& form) {
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("bot_form_pick_avatar")), Qt::LeftButton);
}

} // namespace

// One upload at a time; what it answers becomes the icon, a refusal keeps the icon there was and
// says so under it, and giving up changes nothing.
TEST(BotFormIconTest, AnUploadSetsTheIconAFailureKeepsTheOldOneAndSaysSo) {
    const QString hint = l10n::tr(QStringLiteral("bot_avatar_hint"));
    const struct {
        const char* name;
        std::optional<QString> answer; // none: the user gave up
        bool fails;
        QString icon;
        QString note;
    } cases[] = {
        {"uploaded", QStringLiteral("http://127.0.0.1:1/new.png"), false, "http://127.0.0.1:1/new.png", hint},
        {"given up", std::nullopt, false, "http://127.0.0.1:1/old.png", hint},
        {"refused", std::nullopt, true, "http://127.0.0.1:1/old.png",
         l10n::tr(QStringLiteral("upload_failed"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the form, like picks, so that both are destroyed after it; the upload
        // refers to them.
        QTimer answered; // the test lets the upload end
        answered.setSingleShot(true);
        int picks = 0;
        BotIconActions actions;
        actions.pick = [&]() -> QCoro::Task<std::optional<QString>> {
            ++picks;
            co_await qCoro(&answered, &QTimer::timeout);
            // Thrown after the wait, so the failure reaches a form that already shows the upload
            // as running.
            if (c.fails)
                throw std::runtime_error("No URL returned");
            co_return c.answer;
        };
        BotDraft draft;
        draft.name = QStringLiteral("Helper");
        draft.iconUrl = QStringLiteral("http://127.0.0.1:1/old.png");
        BotFormDialog form(draft, actions);
        form.show();
        EXPECT_EQ(noteOf(form), hint);
        tapIcon(form);
        ASSERT_TRUE(waitUntil([&] { return form.isUploading(); }));
        tapIcon(form);
        EXPECT_EQ(picks, 1) << "no second pick while one uploads";
        // The pick has run by now and waits for this timer; a timeout before that point would pass
        // unheard. Zero milliseconds means the next turn of the event loop, which waitUntil
        // provides.
        answered.start(0);
        ASSERT_TRUE(waitUntil([&] { return !form.isUploading(); }));
        EXPECT_EQ(form.result().iconUrl, c.icon);
        EXPECT_EQ(noteOf(form), c.note);
    }
}

TEST(BotFormIconTest, PicturesOfTheForm) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    for (const bool light : {false, true}) {
        // The application theme is built from the current palette, so the palette is set first and
        // the form is made last.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        BotFormDialog form(BotDraft{}, {});
        form.show();
        QTest::qWait(100);
        EXPECT_TRUE(form.grab().save(folder + (light ? "/bot_form_light.png" : "/bot_form_dark.png")));
    }
    // The palette is shared by the whole process and the loop ends on the light one.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

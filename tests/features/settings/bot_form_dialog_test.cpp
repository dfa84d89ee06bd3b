#include "core/l10n/translations.h"
#include "core/utils/completion.h"
#include "features/settings/widgets/bot_form_dialog.h"
#include "shared/widgets/upload_drop_zone.h"
#include "shared/widgets/window_drop_target.h"
#include "tests/support/closed_port.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Uploads the test answers by hand: each one waits until the test lets it end, with a URL, a
// cancel (none) or a failure.
struct HeldUploads {
    Completion release;
    std::optional<QString> answer;
    bool fails = false;
    int picks = 0;
    QStringList dropped;

    QCoro::Task<std::optional<QString>> held() {
        const Completion waiting = release;
        co_await waiting.wait();
        if (fails)
            throw std::runtime_error("refused");
        co_return answer;
    }
    BotIconUploads uploads() {
        return {[this](QWidget*) {
                    ++picks;
                    return held();
                },
                [this](QWidget*, DroppedFile file) {
                    dropped << file.name;
                    return held();
                }};
    }
    void finish(std::optional<QString> url, bool failing = false) {
        answer = std::move(url);
        fails = failing;
        Completion done = std::exchange(release, Completion());
        done.complete();
    }
};

class BotFormIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        l10n::setCurrentLanguage(QStringLiteral("en"));
        draft.name = QStringLiteral("Helper");
        draft.iconUrl = icon("old.png");
        form = std::make_unique<BotFormDialog>(draft, held.uploads());
        form->show();
    }
    QString icon(const char* name) const { return closed.url() + u'/' + QString::fromLatin1(name); }
    QAbstractButton* circle() { return form->findChild<QAbstractButton*>("bot_form_pick_avatar"); }
    QString note() { return form->findChild<QLabel*>("bot_form_avatar_note")->text(); }
    void press() { QTest::mouseClick(circle(), Qt::LeftButton, {}, circle()->rect().center()); }
    void drop(const QStringList& names) {
        QList<DroppedItem> items;
        for (const QString& name : names)
            items.append({name, QStringLiteral("image/png"), false, QByteArray("png")});
        form->findChild<UploadDropZone*>("bot_form_avatar_drop")->take(items);
    }

    belmiq::testing::ClosedPort closed; // the icons' pictures never load
    HeldUploads held;
    BotDraft draft;
    std::unique_ptr<BotFormDialog> form;
};

// One upload at a time: presses and drops while one runs are ignored, and the icon the upload
// answers is the one submitted.
TEST_F(BotFormIconTest, APickedOrDroppedIconIsSubmittedOneUploadAtATime) {
    press();
    ASSERT_TRUE(form->uploading());
    press();
    drop({"late.png"});
    EXPECT_EQ(held.picks, 1);
    EXPECT_TRUE(held.dropped.isEmpty());
    held.finish(icon("picked.png"));
    ASSERT_TRUE(waitUntil([&] { return !form->uploading(); }));
    EXPECT_EQ(form->result().iconUrl, icon("picked.png"));

    drop({"first.png", "second.png"});
    EXPECT_EQ(held.dropped, QStringList{"first.png"});
    held.finish(icon("dropped.png"));
    ASSERT_TRUE(waitUntil([&] { return !form->uploading(); }));
    EXPECT_EQ(form->result().iconUrl, icon("dropped.png"));
}

struct OutcomeCase {
    const char* name;
    std::optional<const char*> answer;
    bool fails;
    const char* icon; // what the form then submits
    const char* note; // the text under the icon
};

class BotFormIconOutcome : public BotFormIconTest, public ::testing::WithParamInterface<OutcomeCase> {};

// A cancel keeps the icon quietly, a failure keeps it and says so; the next good upload clears it.
TEST_P(BotFormIconOutcome, TheIconAndTheNoteFollowTheUpload) {
    const OutcomeCase& c = GetParam();
    press();
    held.finish(c.answer ? std::optional(icon(*c.answer)) : std::nullopt, c.fails);
    ASSERT_TRUE(waitUntil([&] { return !form->uploading(); }));
    EXPECT_EQ(form->result().iconUrl, icon(c.icon));
    EXPECT_EQ(note(), l10n::tr(QString::fromLatin1(c.note)));

    press();
    held.finish(icon("next.png"));
    ASSERT_TRUE(waitUntil([&] { return !form->uploading(); }));
    EXPECT_EQ(form->result().iconUrl, icon("next.png"));
    EXPECT_EQ(note(), l10n::tr(QStringLiteral("bot_avatar_hint")));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BotFormIconOutcome,
    ::testing::Values(OutcomeCase{"uploaded", "new.png", false, "new.png", "bot_avatar_hint"},
                      OutcomeCase{"cancelled", std::nullopt, false, "old.png", "bot_avatar_hint"},
                      OutcomeCase{"failed", std::nullopt, true, "old.png", "upload_failed"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// A form closed while its upload runs takes nothing from it.
TEST_F(BotFormIconTest, AnUploadEndingAfterTheFormClosedChangesNothing) {
    press();
    form.reset();
    held.finish(icon("late.png"));
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace

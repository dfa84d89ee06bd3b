/*
 * Builds the removal dialog for a kick, a ban with a reason and a ban without one, and checks the
 * title, the icon and the reason line.
 */
#include "features/home/widgets/kicked_banned_dialog.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace belmiq {
namespace {

using testing::NamedCase;

struct RemovalDialogCase {
    std::string name;
    QString reason;
    QString banReason;
    QString title;
    // Empty when the dialog must not create a reason label at all, as for a kick, even one that
    // carries a ban reason.
    std::optional<QString> reasonLine;
};

class KickedBannedDialogTest : public ::testing::TestWithParam<RemovalDialogCase> {};

TEST_P(KickedBannedDialogTest, SaysWhatHappenedAndWhyWhenBanned) {
    const RemovalDialogCase& c = GetParam();
    KickedBannedDialog dialog(c.reason, c.banReason);
    EXPECT_EQ(dialog.findChild<QLabel*>("kicked_banned_title")->text(), c.title);
    const bool banned = c.reason == u"ban";
    EXPECT_TRUE(dialog.findChild<QWidget*>(banned ? "removal_icon_banned" : "removal_icon_kicked"));
    const QLabel* reasonLine = dialog.findChild<QLabel*>("kicked_banned_reason");
    // Compares presence first and stops on a mismatch, because the block below dereferences both
    // the label and the expected text.
    ASSERT_EQ(bool(reasonLine), bool(c.reasonLine));
    if (reasonLine) {
        EXPECT_EQ(reasonLine->text(), *c.reasonLine);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Removals, KickedBannedDialogTest,
    ::testing::Values(RemovalDialogCase{"kick shows no reason", "kick", "spam", "You have been kicked", std::nullopt},
                      RemovalDialogCase{"ban with a reason", "ban", "spam", "You have been banned", "Reason: spam"},
                      RemovalDialogCase{"ban without a reason", "ban", "", "You have been banned", std::nullopt}),
    NamedCase{});

} // namespace
} // namespace belmiq

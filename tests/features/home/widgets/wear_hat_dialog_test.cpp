#include "features/home/widgets/dialogs/wear_hat_dialog.h"
#include "tests/support/wait.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

Member memberWithHats(QStringList hats) {
    Member member;
    member.userId = QStringLiteral("u9");
    qint64 position = 10;
    for (const QString& hat : hats) {
        Role role;
        role.id = QStringLiteral("r") + hat;
        role.position = position--;
        role.hatId = hat;
        member.roles.append(role);
    }
    return member;
}

} // namespace

TEST(WearHatDialogTest, AMemberWithoutHatsIsToldSoAndNoHatPassesNone) {
    WearHatDialog bare(memberWithHats({}), {});
    EXPECT_TRUE(bare.findChild<QLabel*>("wear_hat_none"));

    QList<std::optional<QString>> picks;
    QTimer saved; // fires when the test lets the save end
    saved.setSingleShot(true);
    WearHatDialog dialog(memberWithHats({"beanie", "crown"}),
                         [&](std::optional<QString> hat) -> QCoro::Task<> {
                             picks.append(hat);
                             co_await qCoro(&saved, &QTimer::timeout);
                         });
    dialog.show();
    EXPECT_EQ(dialog.available(), (QStringList{"beanie", "crown"}));
    dialog.findChild<QToolButton*>("wear_hat_no_hat")->click();
    ASSERT_TRUE(waitUntil([&] { return picks.size() == 1; }));
    EXPECT_EQ(picks[0], std::nullopt) << "no hat passes none";
    EXPECT_TRUE(dialog.isBusy());
    dialog.findChild<QToolButton*>("wear_hat_crown")->click();
    EXPECT_EQ(picks.size(), 1) << "a second pick is ignored while the first is saved";
    saved.start(0);
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); })) << "closes once saved";
}

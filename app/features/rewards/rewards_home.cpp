/*
 * Ties rewards to the life of one home screen. The constructor fills the seams through which other
 * features reach rewards widgets, drops what was loaded before, and gives the celebrator hooks
 * bound to the shared rewards state. Events that may have brought a reward go through one path
 * that reloads first and then starts a celebration pass, while the opening pass waits for a frame.
 * When isRivovur is true, the load and onboarding hooks answer none and no pass is started from
 * here. The destructor disposes of the celebrator while it still exists.
 */
#include "features/rewards/rewards_home.h"

#include "core/config/app_mode_controller.h"
#include "core/services/reward_moments.h"
#include "core/services/reward_service.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/spawn.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/rewards/reward_celebrator.h"
#include "features/rewards/screens/rewards_screen.h"
#include "features/rewards/widgets/clan_tag_picker.h"
#include "features/rewards/widgets/feedback_dialog.h"
#include "features/rewards/widgets/reward_collection_strip.h"
#include "features/settings/settings_seams.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/widgets/people_dialog_seams.h"

#include <QWidget>

namespace belmiq {

namespace {

QCoro::Task<std::optional<Rewards>> loadRewardsForCelebration() {
    if (AppModeController::isRivovur())
        co_return std::nullopt;
    // The outer optional tells whether the provider delivered anything, the inner one is the value
    // it holds. Both kinds of none become a single none for the celebrator.
    const std::optional<std::optional<Rewards>> loaded = co_await RewardsState::instance().rewards().get();
    co_return loaded ? *loaded : std::nullopt;
}

QCoro::Task<std::optional<bool>> markOnboardedForCelebration() {
    if (AppModeController::isRivovur())
        co_return std::nullopt;
    const std::optional<bool> first = co_await RewardService::markOnboarded();
    // This tests whether there is an answer, not whether it is true: false reloads as well, and
    // only none leaves the loaded rewards alone.
    if (first)
        RewardsState::instance().reload();
    co_return first;
}

// The hook's task carries no result, so the success flag of wear is dropped here. The ref is taken
// by value because it must outlive the suspension.
QCoro::Task<> wearForCelebration(QString hatRef) {
    co_await RewardsState::instance().wear(hatRef);
}

// The own profile picture: round, with the worn hat, its animation needing the pass.
QCoro::Task<std::optional<AvatarEditResult>> placeOwnAvatar(QWidget* parent, QByteArray bytes,
                                                            std::optional<QString> mimeType, QString fileName,
                                                            std::optional<QString> hatId) {
    AvatarPlacementEditor::Options options;
    options.hatId = hatId;
    std::optional<PlacedAvatarFile> placed = co_await AvatarPlacementEditor::place(
        parent, std::move(bytes), std::move(mimeType), std::move(fileName), options);
    if (!placed)
        co_return std::nullopt;
    co_return AvatarEditResult{placed->bytes, placed->mimeType, placed->fileName};
}

} // namespace

// The functions stored here capture nothing, so they do not depend on any RewardsHome staying
// alive. Calling this again just assigns the same seams once more.
void RewardsHome::installSettingsSeams() {
    SettingsSeams& seams = SettingsSeams::instance();
    seams.rewardsTab = [](std::function<void()> openForge) {
        return new RewardsScreen(std::move(openForge));
    };
    seams.feedbackDialog = [](QWidget* parent) { return showFeedbackDialog(parent); };
    seams.clanTagPicker = [](std::optional<QString> clanServerId, bool bannerHidden) -> QWidget* {
        return new ClanTagPicker(std::move(clanServerId), bannerHidden);
    };
    seams.wornHat = [] { return RewardsState::instance().wornHat(); };
    seams.placeAvatar = [](QWidget* parent, QByteArray bytes, std::optional<QString> mimeType,
                           QString fileName, std::optional<QString> hatId) {
        return placeOwnAvatar(parent, bytes, mimeType, fileName, hatId);
    };
}

RewardsHome::RewardsHome(QWidget* home, std::function<void()> openRewardsTab)
    : QObject(home)
    , _home(home)
    , _openRewards(std::move(openRewardsTab)) {
    installSettingsSeams();
    PeopleDialogSeams::instance().collectionStrip =
        [](const RewardCollection& collection, std::optional<QString> hatId, std::optional<QString> weaponId,
           bool isSelf) -> QWidget* {
        return new RewardCollectionStrip(collection, hatId, weaponId, isSelf);
    };
    // A new home screen is a new session, perhaps of another account: nothing loaded before
    // is shown. A switch of the app's mode loads again as well.
    RewardsState::instance().rewards().invalidate();
    // With this as the context object, the connection ends together with the home's rewards
    // object.
    connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this,
            [] { RewardsState::instance().rewards().invalidate(); });
    RewardCelebratorHooks hooks;
    // The QPointer turns null once the widget is destroyed, and a hidden home counts as no context
    // too.
    hooks.context = [this]() -> QWidget* { return _home && _home->isVisible() ? _home.data() : nullptr; };
    hooks.load = loadRewardsForCelebration;
    hooks.markOnboarded = markOnboardedForCelebration;
    hooks.markSeen = []() { return RewardsState::instance().markSeen(); };
    hooks.openRewards = [this] { this->openRewards(); };
    hooks.wear = wearForCelebration;
    _celebrator = new RewardCelebrator(std::move(hooks), this);
    connect(&RewardService::instance(), &RewardService::celebrate, this, &RewardsHome::celebrateAfterChange);
    // Only credits that come from a quest lead to a celebration; other sources are passed over.
    connect(&SparksCelebrations::instance(), &SparksCelebrations::finished, this,
            [this](const SparksCredit& credit) {
                if (credit.source == u"quest")
                    celebrateAfterChange();
            });
    // The mode is checked when the frame has passed, not at construction, so a switch in between
    // is respected.
    afterNextFrame(home, [this] {
        if (!AppModeController::isRivovur())
            spawn(_celebrator->celebrate(), _celebrator, QStringLiteral("celebrating rewards"));
    });
}

RewardsHome::~RewardsHome() {
    // This body runs before QObject deletes its children, so the celebrator is still there to be
    // told to stop.
    _celebrator->dispose();
    RewardMoments::noteVoiceState(false, false);
}

void RewardsHome::openRewards() {
    if (_home && _openRewards)
        _openRewards();
}

void RewardsHome::celebrateAfterChange() {
    if (AppModeController::isRivovur())
        return;
    // The reload is requested before the pass starts, so that the pass does not settle for the
    // rewards held before the change.
    RewardsState::instance().reload();
    spawn(_celebrator->celebrate(), _celebrator, QStringLiteral("celebrating rewards"));
}

} // namespace belmiq

/*
 * Connects round results to the interface by handing RoundResultsPresenter the calls it needs:
 * when the user is quiet, how to offer a result as a notice and how to show its card. Fetched
 * results and socket events end up in that one presenter. Coroutines here that use this object
 * after an await hold a QPointer to it and check that first, because the object can be destroyed
 * while they are suspended.
 */
#include "features/voice/widgets/marble_world/marble_world_home.h"

#include "core/l10n/translations.h"
#include "core/services/reward_moments.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/voice/games/marble_world/client/round_results_presenter.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"

namespace belmiq {

// Built on the first call and shared by all callers; the returned reference lets a home set or
// clear it.
std::function<bool()>& MarbleWorldHome::worldOpener() {
    static std::function<bool()> opener;
    return opener;
}

MarbleWorldHome::MarbleWorldHome(QWidget* home, CoreRoundResultsApi api, QObject* parent)
    : QObject(parent)
    , m_home(home)
    , m_api(api) {
    RoundResultsPresenter::Calls calls;
    calls.isQuiet = &RewardMoments::isQuiet;
    calls.whenQuiet = &RewardMoments::whenQuiet;
    calls.offer = [this](const RoundResult& result) {
        showTransientNotice(roundResultSnackBar(result,
                                                [this, result] {
                                                    spawn(m_presenter->showNow(result), this,
                                                          QStringLiteral("opening a round result"));
                                                }),
                            roundResultSnackBarIcon(result));
    };
    calls.show = [this](RoundResult result) -> QCoro::Task<> {
        QPointer<MarbleWorldHome> self(this);
        if (!m_home)
            co_return;
        // A true result leads on to the world, but only if this object outlived the card.
        const bool open = co_await showRoundResultCard(m_home, std::move(result));
        if (self && open)
            openWorld();
    };
    m_presenter = std::make_unique<RoundResultsPresenter>(std::move(calls), std::move(api));
}

MarbleWorldHome::~MarbleWorldHome() {
    m_presenter->dispose();
}

void MarbleWorldHome::refresh() {
    spawn(m_presenter->refresh(), this, QStringLiteral("fetching round results"));
}

void MarbleWorldHome::onEvent(const Json& event) {
    m_presenter->onEvent(event);
}

void MarbleWorldHome::openNotified(const QString& gameId) {
    spawn(openNotifiedResults(gameId), this, QStringLiteral("opening a notified round result"));
}

QCoro::Task<> MarbleWorldHome::openNotifiedResults(QString gameId) {
    QPointer<MarbleWorldHome> self(this);
    const std::vector<RoundResult> results = co_await m_api.unseen();
    if (!self)
        co_return;
    // Seen already (from another device, or its card was closed): the game is what is left.
    if (results.empty()) {
        openWorld();
        co_return;
    }
    // With unseen games A, B and C and a notification for B, A and C are queued and B opens now.
    // If no id matches, all are queued.
    for (const RoundResult& result : results) {
        if (result.gameId == gameId)
            spawn(m_presenter->showNow(result), this, QStringLiteral("opening a round result"));
        else
            m_presenter->add(result);
    }
}

void MarbleWorldHome::openWorld() {
    const auto& opener = worldOpener();
    // The emptiness test comes first because calling an empty std::function throws.
    if (!opener || !opener())
        showTransientNotice(l10n::tr("mk_results_join_voice"));
}

} // namespace belmiq

#include "features/voice/widgets/marble_world/marble_world_home.h"

#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/voice/widgets/marble_world/client/round_results_presenter.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"

namespace belmiq {

std::function<bool()>& MarbleWorldHome::worldOpener() {
    static std::function<bool()> opener;
    return opener;
}

MarbleWorldHome::MarbleWorldHome(QWidget* home, std::function<bool()> inCall, QObject* parent)
    : MarbleWorldHome(home, std::move(inCall), CoreRoundResultsApi(), parent) {}

MarbleWorldHome::MarbleWorldHome(QWidget* home, std::function<bool()> inCall, CoreRoundResultsApi api,
                                 QObject* parent)
    : QObject(parent)
    , m_home(home)
    , m_inCall(std::move(inCall)) {
    RoundResultsPresenter::Calls calls;
    // Typing is not followed yet: a call is what keeps a result waiting.
    calls.isQuiet = [this] { return !m_inCall || !m_inCall(); };
    calls.whenQuiet = [this]() -> QCoro::Task<> {
        QPointer<MarbleWorldHome> self(this);
        while (self && m_inCall && m_inCall())
            co_await Clock::instance().delay(1000);
    };
    calls.offer = [this](const RoundResult& result) {
        showTransientNotice(roundResultSnackBar(result, [this, result] {
            spawn(m_presenter->showNow(result), this, QStringLiteral("opening a round result"));
        }));
    };
    calls.show = [this](RoundResult result) -> QCoro::Task<> {
        QPointer<MarbleWorldHome> self(this);
        if (!m_home)
            co_return;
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

void MarbleWorldHome::openWorld() {
    const auto& opener = worldOpener();
    if (!opener || !opener())
        showTransientNotice(l10n::tr("mk_results_join_voice"));
}

} // namespace belmiq

/*
 * Turns the result toast and the result card into one JSON value for an end-to-end test to
 * compare. The toast comes from the single notice host and the card from the given window, so
 * either can be null while the other is filled. The values are the texts the widgets carry, not
 * game state.
 */
#include "tests/features/voice/e2e_driver/round_results_reader.h"

#include "core/utils/transient_notice.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QLabel>

namespace belmiq::testing {

namespace {

Json readSnackBar() {
    TransientNoticeHost* host = TransientNoticeHost::instance();
    // The host may be carrying another notice; this key marks the one that announces a round's
    // result.
    if (!host || host->key() != u"round_result_toast")
        return nullptr;
    const auto* action = shownChild<QAbstractButton>(*host, QStringLiteral("transientNoticeAction"));
    return {{"text", host->text()},
            {"action", action ? action->text() : QString()},
            {"icon", !host->icon().isNull()}};
}

Json readCard(QWidget& window) {
    RoundResultCard* card = shownChild<RoundResultCard>(window);
    if (!card)
        return nullptr;
    Json lines = Json::object();
    for (QLabel* label : card->findChildren<QLabel*>())
        if (const QString name = label->objectName();
            label->isVisible() && name.startsWith(u"round_result_") && name.endsWith(u"_text"))
            lines[name.chopped(5).toStdString()] = label->text();
    const auto* open = shownChild<QAbstractButton>(*card, QStringLiteral("round_result_open"));
    return {{"headline", shownLabelText(*card, QStringLiteral("round_result_headline"))},
            {"score", shownLabelText(*card, QStringLiteral("round_result_score_value"))},
            {"rank", shownLabelText(*card, QStringLiteral("round_result_rank_value"))},
            {"lines", lines},
            {"open", open ? open->text() : QString()}};
}

} // namespace

Json readRoundResults(QWidget& window) {
    return {{"snack_bar", readSnackBar()}, {"card", readCard(window)}};
}

} // namespace belmiq::testing

/*
 * Shows the permissions a bot requests as switches and turns their final positions into a choice.
 * The constructor derives the start mask `_allowed` from the requested and granted bits, and
 * buildSwitches() draws one row per asked permission from it. From then on a toggle reaches
 * setBit(), which updates `_allowed` and the warning for an empty mask. choice() combines
 * `_requested` with `_allowed`, and ask() hands that result to the caller once the dialog is
 * accepted.
 */
#include "features/servers/widgets/bot_permissions_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/servers/models/bot_permission_choice.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

// `granted` matters twice: it feeds the start mask, and its mere presence picks the "save" label
// over "add_bot". A granted mask of 0 is therefore still an edit, not an install.
BotPermissionsDialog::BotPermissionsDialog(const QString& botName, qint64 requested,
                                           std::optional<qint64> granted, QWidget* parent)
    : QDialog(parent)
    , _requested(requested)
    , _allowed(botPermissionsStartMask(requested, granted)) {
    setObjectName(QStringLiteral("bot_permissions_dialog"));
    setModal(true);
    const QString title =
        l10n::trArgs(QStringLiteral("bot_permissions_title"), {{QStringLiteral("bot"), botName}});
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(botDialogTitle(title));

    QWidget* body = nullptr;
    // With nothing requested there are no switches, so buildSwitches() is skipped and
    // `_emptyWarning` stays null.
    if (requested == 0) {
        QLabel* none =
            botLabel(l10n::tr(QStringLiteral("bot_permissions_none")), 13, &AppColors::textSecondaryHigh);
        none->setObjectName(QStringLiteral("bot_permissions_none"));
        none->setWordWrap(true);
        body = none;
    } else {
        body = buildSwitches();
    }
    QScrollArea* scroll = plainScrollArea(body);
    scroll->setFixedWidth(340);
    scroll->setMaximumHeight(360);
    // The minimum follows the content up to the cap: a body 200 high gives 200, one 900 high gives
    // 360 and scrolls.
    scroll->setMinimumHeight(std::min(360, body->sizeHint().height()));
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox;
    addBotCancelButton(*buttons, *this, QStringLiteral("bot_permissions_cancel"));
    addBotConfirmButton(*buttons, *this, QStringLiteral("bot_permissions_confirm"),
                        l10n::tr(granted ? QStringLiteral("save") : QStringLiteral("add_bot")));
    column->addWidget(buttons);
}

QWidget* BotPermissionsDialog::buildSwitches() {
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(4);
    QLabel* intro =
        botLabel(l10n::tr(QStringLiteral("bot_permissions_intro")), 13, &AppColors::textSecondaryHigh);
    intro->setWordWrap(true);
    rows->addWidget(intro);
    QLabel* sees =
        botLabel(l10n::tr(QStringLiteral("bot_permissions_always_sees")), 12, &AppColors::textTertiary);
    sees->setWordWrap(true);
    rows->addWidget(sees);
    QString group;
    bool first = true;
    for (const AskedPermission& asked : askedPermissions(_requested)) {
        // A heading is added when the group differs from the previous row's, so rows of one group
        // must arrive next to each other or the heading repeats. An empty group gets no heading.
        if (first || asked.group != group) {
            group = asked.group;
            first = false;
            if (!group.isEmpty()) {
                rows->addSpacing(8);
                rows->addWidget(botLabel(group.toUpper(), 11, &AppColors::onSurface54, true));
            }
        }
        auto* row = new SwitchRow(asked.name, asked.description);
        // The cast keeps the name free of a minus sign when the top bit, negative as a qint64, is
        // asked for.
        row->toggle()->setObjectName(QStringLiteral("bot_perm_") + QString::number(quint64(asked.bit)));
        // Set before the connect below, so the starting position does not run setBit().
        row->toggle()->setChecked((_allowed & asked.bit) != 0);
        connect(row->toggle(), &QAbstractButton::toggled, this,
                [this, bit = asked.bit](bool on) { setBit(bit, on); });
        rows->addWidget(row);
    }
    _emptyWarning =
        botLabel(l10n::tr(QStringLiteral("bot_permissions_empty_warning")), 12, &AppColors::danger);
    _emptyWarning->setObjectName(QStringLiteral("bot_permissions_empty_warning"));
    _emptyWarning->setWordWrap(true);
    _emptyWarning->setVisible(_allowed == 0);
    rows->addSpacing(8);
    rows->addWidget(_emptyWarning);
    rows->addStretch(1);
    return content;
}

// Touches a single bit and leaves the others: mask 6 with bit 4 switched off becomes 2, and
// switching it on again gives 6.
void BotPermissionsDialog::setBit(qint64 bit, bool on) {
    _allowed = on ? (_allowed | bit) : (_allowed & ~bit);
    if (_emptyWarning)
        _emptyWarning->setVisible(_allowed == 0);
}

BotPermissionsChoice BotPermissionsDialog::choice() const {
    return {botPermissionsResult(_requested, _allowed)};
}

QCoro::Task<std::optional<BotPermissionsChoice>>
BotPermissionsDialog::ask(QWidget* parent, QString botName, qint64 requested, std::optional<qint64> granted) {
    // No coroutine itself: the dialog is built during the call, and the lambda reads the choice
    // from it after acceptance.
    return askAccepted<BotPermissionsChoice>(
        new BotPermissionsDialog(botName, requested, granted, parent),
        [](BotPermissionsDialog& dialog) { return dialog.choice(); }, OutsideClick::closes);
}

} // namespace belmiq

/*
 * Shows a bot's possible clans as a list of clickable rows, led by one for wearing none, and turns
 * a click into the answer. A click stores the row's server id and accepts the dialog at once, so
 * there is no separate confirm button. An empty id stands for no clan throughout: in the row's
 * name, in the comparison with the worn clan and in the result. Without choices the dialog holds
 * just an explanation and cancel.
 */
#include "features/settings/widgets/bot_clan_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// One option: the clan's chip and its community's name, tinted with a check when worn.
QPushButton* clanOption(const QString& serverId, const std::optional<ClanTag>& tag, const QString& name,
                        bool worn) {
    auto* option = new QPushButton;
    option->setObjectName(QStringLiteral("bot_clan_option_") + serverId);
    option->setCursor(Qt::PointingHandCursor);
    option->setMinimumHeight(40);
    QColor tint = AppColors::primary();
    // Full transparency instead of no background keeps one style for both cases. The colour has to
    // be written as HexArgb, since the plain name() drops the alpha.
    tint.setAlphaF(worn ? 0.12 : 0.0);
    option->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(tint.name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(option);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(8);
    if (tag)
        line->addWidget(new ClanTagChip(tag, 12));
    auto* label = new QLabel(name);
    // The name is shown literally, even when it contains characters that would otherwise be read
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(14));
    // Ignored drops the name's own width from the row's size, so a long name is clipped instead of
    // pushing the row wider than the dialog.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg((tag ? AppColors::onSurface() : AppColors::textSecondary()).name(QColor::HexArgb)));
    line->addWidget(label, 1);
    if (worn) {
        auto* check = new QLabel(QStringLiteral("\u2713"));
        check->setObjectName(QStringLiteral("bot_clan_worn_") + serverId);
        check->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary().name()));
        line->addWidget(check);
    }
    // Lets a press on the chip, name or check reach the button beneath. It has to come after
    // everything is added, as it covers just the children present now, nested ones included.
    for (QWidget* child : option->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return option;
}

} // namespace

BotClanDialog::BotClanDialog(const QString& botName, const BotClanChoices& choices, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("bot_clan_dialog"));
    setModal(true);
    setFixedWidth(380);
    const QString titleText =
        l10n::trArgs(QStringLiteral("bot_clan_title"), {{QStringLiteral("name"), botName}});
    setWindowTitle(titleText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(titleText);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    const bool any = !choices.choices.isEmpty();
    auto* body =
        new QLabel(l10n::tr(any ? QStringLiteral("bot_clan_body") : QStringLiteral("bot_clan_empty")));
    body->setObjectName(any ? QStringLiteral("bot_clan_body") : QStringLiteral("bot_clan_empty"));
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(body);
    if (any) {
        auto* list = new QWidget;
        auto* options = new QVBoxLayout(list);
        options->setContentsMargins(0, 0, 0, 0);
        options->setSpacing(2);
        // No worn clan becomes the empty id, which marks the first row. A worn id that is not
        // among the choices leaves all rows unmarked.
        const QString worn = choices.wornServerId.value_or(QString());
        const auto add = [this, options](QPushButton* option, const QString& serverId) {
            // The inner lambda copies serverId, because the reference is gone by the time of a
            // click. The id is stored before accept(), so that it is in place when the accepted
            // dialog is read.
            connect(option, &QPushButton::clicked, this, [this, serverId] {
                _chosen = serverId;
                accept();
            });
            options->addWidget(option);
        };
        add(clanOption(QString(), std::nullopt, l10n::tr(QStringLiteral("bot_clan_none")), worn.isEmpty()),
            QString());
        for (const BotClanChoice& choice : choices.choices)
            add(clanOption(choice.serverId, ClanTag{choice.clanTag, choice.serverId, choice.serverName},
                           choice.serverName, choice.serverId == worn),
                choice.serverId);
        options->addStretch(1);
        QScrollArea* scroll = plainScrollArea(list);
        // At the minimum row height of 40 and a spacing of 2, seven rows need 7 * 40 + 6 * 2 = 292
        // px and fit; an eighth makes the list scroll.
        scroll->setMaximumHeight(300);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(scroll, 1);
    }
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bot_clan_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Connected on the button itself, as the box's own rejected signal is not used.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(buttons);
}

QCoro::Task<std::optional<QString>> BotClanDialog::ask(QWidget* parent, QString botName,
                                                       BotClanChoices choices) {
    // _chosen is empty both before a click and after choosing no clan, so acceptance, not the
    // text, tells an answer from a cancel.
    return askAccepted<QString>(
        new BotClanDialog(botName, choices, parent), [](BotClanDialog& dialog) { return dialog.chosen(); },
        OutsideClick::closes);
}

} // namespace belmiq

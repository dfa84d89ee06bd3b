/*
 * Lays out the whole bot list once, in the constructor: an empty box or the bot rows, then the add
 * button and a stretch. Rows are read from raw JSON through the bot_listing helpers, and the
 * object names inside them end in the bot's id. Clicks change nothing here; they are passed to the
 * callbacks in _actions, which may be unset.
 */
#include "features/servers/widgets/installed_bots_list.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "shared/widgets/bot_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The selector names the box by its object name, so the background and radius do not reach the
// labels inside it. HexArgb keeps the alpha of the color, which the plain name() would drop.
QFrame* installedBotBox(const QString& objectName) {
    auto* box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                           .arg(objectName, AppColors::background().name(QColor::HexArgb)));
    return box;
}

// The mark is a symbol, so the translated tooltip doubles as the accessible name; without it a
// screen reader would have only the glyph to read.
QToolButton* installedBotButton(const QString& objectName, const QString& mark, const QString& tooltipKey) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(mark);
    button->setToolTip(l10n::tr(tooltipKey));
    button->setAccessibleName(l10n::tr(tooltipKey));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(32, 32);
    return button;
}

} // namespace

InstalledBotsList::InstalledBotsList(const QList<Json>& bots, bool canManage, bool canAdd, Actions actions,
                                     QWidget* parent)
    : QWidget(parent)
    , _actions(std::move(actions)) {
    setObjectName(QStringLiteral("installed_bots"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // Only the box for an empty list is added here. The row loop below then adds nothing, while
    // the add button can still follow.
    if (bots.isEmpty()) {
        QFrame* empty = installedBotBox(QStringLiteral("installed_bots_empty"));
        auto* lines = new QVBoxLayout(empty);
        lines->setContentsMargins(20, 24, 20, 24);
        lines->setSpacing(12);
        lines->addWidget(botGlyphArt(30), 0, Qt::AlignHCenter);
        QLabel* text =
            botLabel(l10n::tr(QStringLiteral("bots_installed_none")), 13, &AppColors::textSecondary);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        lines->addWidget(text);
        column->addWidget(empty);
    }
    for (const Json& bot : bots)
        column->addWidget(row(bot, canManage));
    // canAdd counts only together with canManage: canAdd alone shows no button.
    if (canManage && canAdd) {
        column->addSpacing(10);
        auto* add = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("add_bot")));
        add->setObjectName(QStringLiteral("add_bot_button"));
        add->setProperty("variant", QStringLiteral("outlined"));
        add->setCursor(Qt::PointingHandCursor);
        add->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 8px;"
                                          " padding: 8px 14px; background: transparent; }")
                               .arg(AppColors::primary().name()));
        connect(add, &QPushButton::clicked, this, [this] {
            if (_actions.addBot)
                _actions.addBot();
        });
        column->addWidget(add, 0, Qt::AlignLeading);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch(1);
}

// Builds one row: avatar, name with an optional description, then the two manager buttons.
QWidget* InstalledBotsList::row(const Json& bot, bool canManage) {
    const QString id = bot_listing::id(bot);
    QFrame* box = installedBotBox(QStringLiteral("installed_bot_") + id);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(14, 12, 8, 12);
    line->setSpacing(12);
    const QString avatar = bot_listing::text(bot, "avatar_url");
    // A stored path is completed with the current community's address.
    auto* picture =
        new BotAvatar(avatar.isEmpty() ? QString() : ApiConfig::instance().resolveAttachmentUrl(avatar),
                      BotAvatarLook{38, 10, true, {}});
    picture->setObjectName(QStringLiteral("bot_avatar_") + id);
    line->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* name = botLineLabel(bot_listing::text(bot, "name"), 15, &AppColors::onSurface);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    texts->addWidget(name);
    const QString description = bot_listing::text(bot, "description");
    if (!description.isEmpty()) {
        QLabel* about = botLabel(description, 12, &AppColors::textSecondary);
        about->setWordWrap(true);
        // Caps the description at two lines plus 2 px: a line spacing of 15 gives 32. Longer text
        // is cut off there, without an ellipsis.
        about->setMaximumHeight(2 * QFontMetrics(about->font()).lineSpacing() + 2);
        texts->addWidget(about);
    }
    // The stretch gives the texts the spare width and keeps the buttons at the trailing edge.
    line->addLayout(texts, 1);
    if (canManage) {
        QToolButton* permissions = installedBotButton(
            QStringLiteral("bot_permissions_") + id, QStringLiteral("\u2699"), QStringLiteral("permissions"));
        // The bot is captured by value, because the reference points into the caller's list, which
        // may be gone by the time of the click.
        connect(permissions, &QToolButton::clicked, this, [this, bot] {
            if (_actions.editPermissions)
                _actions.editPermissions(bot);
        });
        line->addWidget(permissions);
        QToolButton* remove = installedBotButton(QStringLiteral("remove_bot_") + id, QStringLiteral("\u2715"),
                                                 QStringLiteral("remove"));
        connect(remove, &QToolButton::clicked, this, [this, bot] {
            if (_actions.remove)
                _actions.remove(bot);
        });
        line->addWidget(remove);
    }
    return box;
}

} // namespace belmiq

/*
 * Shows the user's bots and runs each action on them as a coroutine: ask in a dialog, call
 * BotService, report in a notice. The constructor draws a busy ring and starts load, which fills
 * _bots and has rebuild replace the whole page; create, edit, transfer and remove end in another
 * load on success, so rows are never patched in place. A coroutine that returns to the screen's
 * members after a wait tests a StillShown first, because the settings may have been closed
 * meanwhile. A secret passes from a reply to its dialog and does not enter _bots.
 */
#include "features/settings/screens/bots_settings_screen.h"

#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "core/services/bot_service.h"
#include "core/services/storage_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/settings/models/bot_refusal_text.h"
#include "features/settings/settings_seams.h"
#include "features/settings/widgets/bot_clan_dialog.h"
#include "features/settings/widgets/bot_credentials_dialog.h"
#include "features/settings/widgets/bot_form_dialog.h"
#include "features/settings/widgets/bot_transfer_dialog.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/widgets/bot_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace belmiq {

namespace {

// Bot names and descriptions are free text, so the label is fixed to plain text and markup in them
// shows as typed. The label has no parent until a layout takes it over.
QLabel* botRowText(const QString& value, qreal size, const QColor& color, bool bold = false) {
    auto* label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = appFont(size);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// What a list keeps of a bot: never its secret, whatever a server sent.
Json withoutSecret(Json bot) {
    if (bot.is_object()) {
        bot.erase("secret");
        bot.erase("key");
    }
    return bot;
}

BotDraft draftOf(const Json& bot) {
    BotDraft draft;
    draft.name = bot_listing::text(bot, "name");
    draft.description = bot_listing::text(bot, "description");
    draft.usage = bot_listing::text(bot, "usage");
    draft.iconUrl = bot_listing::text(bot, "icon_url");
    // Only a JSON true makes the draft public; a missing field, the number 1 or the string "true"
    // leaves it private.
    draft.isPublic = bot.is_object() && bot.value("is_public", Json(false)) == Json(true);
    draft.requestedPermissions = bot_listing::integer(bot, "requested_permissions");
    return draft;
}

QString notOfferedKey(const QString& reason) {
    if (reason == u"guest")
        return QStringLiteral("bots_not_offered_guest");
    if (reason == u"unconfirmed")
        return QStringLiteral("bots_not_offered_unconfirmed");
    // An unknown or empty reason gets the general text, so a new reason from the server still
    // shows something.
    return QStringLiteral("bots_not_offered_body");
}

} // namespace

BotsSettingsScreen::BotsSettingsScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bots_settings"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // rebuild needs _column and, with _loading still true, shows the busy ring. It comes before
    // load so that the ring is in place while the list is fetched.
    rebuild();
    spawn(load(), this, QStringLiteral("loading the user's bots"));
}

QCoro::Task<> BotsSettingsScreen::load() {
    StillShown shown(this);
    QCoro::Task<MyBots> listing = BotService::instance().listMyBotsWithAccess();
    const MyBots mine = co_await std::move(listing);
    if (!shown)
        co_return;
    _bots.clear();
    for (const Json& bot : mine.bots)
        _bots << withoutSecret(bot);
    // After a failed listing the last known permission and reason stay, at first true and empty,
    // so an error does not turn into a claim that bots are not offered.
    if (!mine.failed) {
        _canCreate = mine.canCreate;
        _reason = mine.reason;
    }
    // Nothing sets _loading back to true, so later loads keep the old page on screen until the new
    // one is ready.
    _loading = false;
    rebuild();
}

void BotsSettingsScreen::rebuild() {
    if (_shown) {
        // The old page leaves the layout at once but is deleted later by the event loop, as the
        // call may come from an action started by one of its own buttons.
        _column->removeWidget(_shown);
        _shown->deleteLater();
    }
    if (_loading) {
        _shown = new QWidget;
        auto* centre = new QVBoxLayout(_shown);
        centre->addWidget(new BusyRing(28), 0, Qt::AlignCenter);
        _column->addWidget(_shown, 1);
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(10);
    if (_canCreate)
        column->addWidget(
            botRowText(l10n::tr(QStringLiteral("bots_settings_subtitle")), 13, AppColors::textSecondary()));
    // _canCreate picks between two empty panels: an invitation to create a first bot, or the
    // reason why bots are not offered. Bots already owned are still listed when it is false, only
    // without the subtitle and the create button.
    if (_bots.isEmpty()) {
        auto* panel = new QFrame;
        panel->setObjectName(_canCreate ? QStringLiteral("bots_empty_state")
                                        : QStringLiteral("bots_not_offered"));
        auto* lines = new QVBoxLayout(panel);
        lines->setSpacing(8);
        lines->addWidget(new BotAvatar({}, BotAvatarLook{56, 14, true, {}}), 0, Qt::AlignHCenter);
        QLabel* title = botRowText(l10n::tr(_canCreate ? QStringLiteral("bots_empty_title")
                                                       : QStringLiteral("bots_not_offered_title")),
                                   15, AppColors::onSurface(), true);
        title->setAlignment(Qt::AlignCenter);
        lines->addWidget(title);
        QLabel* body =
            botRowText(l10n::tr(_canCreate ? QStringLiteral("bots_empty_body") : notOfferedKey(_reason)), 13,
                       AppColors::textSecondary());
        body->setAlignment(Qt::AlignCenter);
        lines->addWidget(body);
        column->addWidget(panel);
    }
    for (const Json& bot : _bots)
        column->addWidget(row(bot));
    if (_canCreate) {
        auto* create = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("bot_create")));
        create->setObjectName(QStringLiteral("create_bot_button"));
        create->setCursor(Qt::PointingHandCursor);
        connect(create, &QPushButton::clicked, this,
                [this] { spawn(this->create(), this, QStringLiteral("creating a bot")); });
        column->addWidget(create, 0, Qt::AlignLeading);
    }
    column->addStretch(1);
    _shown = plainScrollArea(content);
    _column->addWidget(_shown, 1);
}

QWidget* BotsSettingsScreen::row(const Json& bot) {
    const QString id = bot_listing::id(bot);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("bot_row_") + id);
    // The selector names this one frame; a bare background rule would also apply to the labels and
    // buttons inside it.
    box->setStyleSheet(QStringLiteral("#bot_row_%1 { background: %2; border-radius: 10px; }")
                           .arg(id, AppColors::background().name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(14, 12, 8, 12);
    line->setSpacing(12);
    line->addWidget(new BotAvatar(bot_listing::text(bot, "icon_url"), BotAvatarLook{38, 10, true, {}}), 0,
                    Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    QLabel* name = botRowText(bot_listing::text(bot, "name"), 15, AppColors::onSurface(), true);
    name->setWordWrap(false);
    title->addWidget(name);
    if (bot.value("is_public", Json(false)) == Json(true)) {
        QLabel* badge =
            botRowText(l10n::tr(QStringLiteral("bot_public_badge")), 10, AppColors::primary(), true);
        badge->setObjectName(QStringLiteral("bot_public_") + id);
        title->addWidget(badge);
    }
    title->addStretch(1);
    texts->addLayout(title);
    const QString description = bot_listing::text(bot, "description");
    if (!description.isEmpty()) {
        QLabel* about = botRowText(description, 12, AppColors::textSecondary());
        // Caps the text at two lines: a line spacing of 15 gives 32 pixels, and the rest of a
        // longer description is cut off.
        about->setMaximumHeight(2 * QFontMetrics(about->font()).lineSpacing() + 2);
        texts->addWidget(about);
    }
    QLabel* servers = botRowText(bot_listing::serverCountLabel(bot), 12, AppColors::textTertiary());
    servers->setObjectName(QStringLiteral("bot_servers_") + id);
    texts->addWidget(servers);
    line->addLayout(texts, 1);

    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("bot_menu_") + id);
    menuButton->setText(QStringLiteral("\u22EE"));
    menuButton->setToolTip(l10n::tr(QStringLiteral("bot_actions")));
    menuButton->setAutoRaise(true);
    menuButton->setCursor(Qt::PointingHandCursor);
    // The button owns the menu, so both go when rebuild drops the row.
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("bot_actions_menu"));
    // Binds one menu entry to one member coroutine. id and bot are held by reference only while
    // row runs; the inner lambda copies bot, since an entry is triggered long after that.
    const auto item = [this, menu, &id, &bot](const char* textKey, const char* prefix,
                                              QCoro::Task<> (BotsSettingsScreen::*run)(Json)) {
        QAction* action = menu->addAction(l10n::tr(QString::fromLatin1(textKey)));
        action->setObjectName(QString::fromLatin1(prefix) + id);
        // run takes the bot by value again, so the coroutine keeps its own copy even if a reload
        // deletes this row and its action midway.
        connect(action, &QAction::triggered, this,
                [this, run, bot] { spawn((this->*run)(bot), this, QStringLiteral("a bot action")); });
        return action;
    };
    item("edit", "bot_edit_", &BotsSettingsScreen::edit);
    item("bot_rotate_secret", "bot_rotate_", &BotsSettingsScreen::rotate);
    item("bot_clan", "bot_clan_", &BotsSettingsScreen::pickClan);
    item("bot_transfer", "bot_transfer_", &BotsSettingsScreen::transfer);
    item("delete", "bot_delete_", &BotsSettingsScreen::remove);
    // Shown without a nested event loop, so nothing waits on the open menu.
    connect(menuButton, &QToolButton::clicked, menu,
            [menu, menuButton] { menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height()))); });
    line->addWidget(menuButton, 0, Qt::AlignTop);
    return box;
}

void BotsSettingsScreen::notice(const QString& value) {
    showTransientNotice(value);
}

QCoro::Task<> BotsSettingsScreen::create() {
    StillShown shown(this);
    QCoro::Task<std::optional<BotDraft>> asking = BotFormDialog::ask(this, BotDraft{}, iconUploads());
    const std::optional<BotDraft> draft = co_await std::move(asking);
    if (!shown || !draft)
        co_return;
    std::optional<Json> created;
    std::optional<BotRefusal> refusal;
    try {
        QCoro::Task<std::optional<Json>> creating = BotService::instance().createBot(*draft);
        created = co_await std::move(creating);
    } catch (const ApiException& error) {
        // The catch only records the refusal; the notice waits until the screen is known to be
        // still there.
        refusal = BotService::createRefusal(error);
    }
    if (!shown)
        co_return;
    if (refusal) {
        notice(botRefusalText(*refusal, _bots.size()));
        co_return;
    }
    if (!created) {
        notice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    // The key and secret exist only in this reply: shown once, then dropped with it.
    const QString secret = bot_listing::text(*created, "secret");
    const QString key = bot_listing::text(*created, "key");
    // Both values are copied out first, so dropping the reply here loses nothing the dialog needs.
    created.reset();
    // Without a secret there is nothing to show, yet the bot exists, so the notice and the reload
    // still follow.
    if (!secret.isEmpty()) {
        QCoro::Task<> showing = BotCredentialsDialog::show(
            this, key.isEmpty() ? std::nullopt : std::optional<QString>(key), secret);
        co_await std::move(showing);
        if (!shown)
            co_return;
    }
    notice(l10n::tr(QStringLiteral("bot_created")));
    co_await load();
}

QCoro::Task<> BotsSettingsScreen::edit(Json bot) {
    StillShown shown(this);
    QCoro::Task<std::optional<BotDraft>> asking = BotFormDialog::ask(this, draftOf(bot), iconUploads());
    const std::optional<BotDraft> draft = co_await std::move(asking);
    if (!shown || !draft)
        co_return;
    std::optional<Json> updated;
    try {
        QCoro::Task<std::optional<Json>> updating =
            BotService::instance().updateBot(bot_listing::id(bot), *draft);
        updated = co_await std::move(updating);
    } catch (const std::exception&) {
        // A thrown error and an empty reply end the same way, in the general failure notice, and
        // the old row stays.
        updated.reset();
    }
    if (!shown)
        co_return;
    if (!updated) {
        notice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    notice(l10n::tr(QStringLiteral("bot_updated")));
    co_await load();
}

// Both ways end in uploadIcon and differ only in where the bytes come from. The callbacks hold
// this as a bare pointer, so they are to be called only while the screen lives.
BotIconUploads BotsSettingsScreen::iconUploads() {
    return {[this](QWidget* over) { return pickIcon(over); },
            [this](QWidget* over, DroppedFile file) {
                return uploadIcon(over, std::move(file.bytes), std::move(file.mimeType),
                                  std::move(file.name));
            }};
}

QCoro::Task<std::optional<QString>> BotsSettingsScreen::pickIcon(QWidget* over) {
    StillShown shown(this);
    // StillShown watches the screen, this pointer the form: QPointer turns null when the form is
    // destroyed, and over must not be used after that.
    const QPointer<QWidget> form(over);
    auto picking = pickSettingsFile(over, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    std::optional<ChosenFile> picked = co_await std::move(picking);
    if (!shown || !form || !picked)
        co_return std::nullopt;
    co_return co_await uploadIcon(over, std::move(picked->bytes), std::move(picked->mimeType),
                                  std::move(picked->name));
}

// After the first wait this uses its own locals and the service singletons, not over or the
// screen's members, which is why it has no StillShown test.
QCoro::Task<std::optional<QString>> BotsSettingsScreen::uploadIcon(QWidget* over, QByteArray bytes,
                                                                   std::optional<QString> mimeType,
                                                                   QString fileName) {
    AvatarPlacementEditor::Options options;
    // A moving picture stays moving: its note says so rather than asking for a pass.
    options.animationNeedsPass = false;
    auto placing = AvatarPlacementEditor::place(over, std::move(bytes), std::move(mimeType),
                                                std::move(fileName), options);
    const std::optional<PlacedAvatarFile> placed = co_await std::move(placing);
    if (!placed)
        co_return std::nullopt;
    auto uploading = StorageService::instance().uploadCoreImage(placed->bytes, placed->fileName,
                                                                placed->mimeType, QStringLiteral("avatar"));
    const CoreUploadResult uploaded = co_await std::move(uploading);
    // The exception separates a failed upload from a cancelled placement, which returned none
    // above. Its text is the service's error, or "upload failed" if there is none.
    if (!uploaded.url)
        throw std::runtime_error(uploaded.error.value_or(QStringLiteral("upload failed")).toStdString());
    co_return ApiConfig::instance().resolveAttachmentUrl(*uploaded.url);
}

QCoro::Task<> BotsSettingsScreen::rotate(Json bot) {
    StillShown shown(this);
    ConfirmQuestion question{QStringLiteral("bot_rotate"),
                             l10n::tr(QStringLiteral("bot_rotate_secret")),
                             l10n::tr(QStringLiteral("bot_rotate_confirm")),
                             l10n::tr(QStringLiteral("cancel")),
                             l10n::tr(QStringLiteral("bot_rotate_secret")),
                             false};
    QCoro::Task<bool> asking = ConfirmDialog::ask(this, question);
    const bool yes = co_await std::move(asking);
    if (!shown || !yes)
        co_return;
    std::optional<QString> secret;
    try {
        QCoro::Task<std::optional<QString>> rotating =
            BotService::instance().rotateSecret(bot_listing::id(bot));
        secret = co_await std::move(rotating);
    } catch (const std::exception&) {
        secret.reset();
    }
    if (!shown)
        co_return;
    // An empty secret counts as a failure too, or the dialog would open with nothing to copy.
    if (!secret || secret->isEmpty()) {
        notice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    // Only the secret is new, hence no key for the dialog. No reload follows either, because _bots
    // keeps no secret that could be out of date.
    QCoro::Task<> showing = BotCredentialsDialog::show(this, std::nullopt, *secret);
    secret.reset();
    co_await std::move(showing);
    if (shown)
        notice(l10n::tr(QStringLiteral("bot_secret_rotated")));
}

QCoro::Task<> BotsSettingsScreen::transfer(Json bot) {
    StillShown shown(this);
    const QString name = bot_listing::text(bot, "name");
    QCoro::Task<std::optional<QString>> asking = BotTransferDialog::ask(this, name);
    const std::optional<QString> email = co_await std::move(asking);
    if (!shown || !email)
        co_return;
    QCoro::Task<std::optional<QString>> handing =
        BotService::instance().transferBot(bot_listing::id(bot), *email);
    // A value here means failure: it is the translation key of the refusal, while none means the
    // transfer went through.
    const std::optional<QString> refusal = co_await std::move(handing);
    if (!shown)
        co_return;
    if (refusal) {
        notice(l10n::tr(*refusal));
        co_return;
    }
    notice(l10n::trArgs(QStringLiteral("bot_transfer_done"),
                        {{QStringLiteral("name"), name}, {QStringLiteral("email"), *email}}));
    co_await load();
}

QCoro::Task<> BotsSettingsScreen::pickClan(Json bot) {
    StillShown shown(this);
    const QString id = bot_listing::id(bot);
    // The choices are fetched before each opening, since the dialog is built from them and the
    // clan worn now is needed for the comparison below.
    QCoro::Task<std::optional<BotClanChoices>> loading = BotService::instance().clanChoices(id);
    const std::optional<BotClanChoices> choices = co_await std::move(loading);
    if (!shown)
        co_return;
    if (!choices) {
        notice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    QCoro::Task<std::optional<QString>> asking =
        BotClanDialog::ask(this, bot_listing::text(bot, "name"), *choices);
    // A bot without a clan counts as wearing an empty id. With "7" worn, choosing "7" stops at the
    // test below, while an empty choice goes on to the service.
    const std::optional<QString> chosen = co_await std::move(asking);
    // The clan already worn is no change.
    if (!shown || !chosen || *chosen == choices->wornServerId.value_or(QString()))
        co_return;
    QCoro::Task<std::optional<QString>> setting = BotService::instance().setBotClan(id, *chosen);
    const std::optional<QString> refusal = co_await std::move(setting);
    // One notice serves both ends: the refusal's key if there is one, else the key for success.
    // The row does not show the clan, so no reload is needed.
    if (shown)
        notice(l10n::tr(refusal.value_or(QStringLiteral("bot_clan_saved"))));
}

QCoro::Task<> BotsSettingsScreen::remove(Json bot) {
    StillShown shown(this);
    ConfirmQuestion question{QStringLiteral("bot_delete"),
                             l10n::tr(QStringLiteral("delete")),
                             l10n::tr(QStringLiteral("bot_delete_confirm")),
                             l10n::tr(QStringLiteral("cancel")),
                             l10n::tr(QStringLiteral("delete")),
                             true};
    QCoro::Task<bool> asking = ConfirmDialog::ask(this, question);
    const bool yes = co_await std::move(asking);
    if (!shown || !yes)
        co_return;
    // deleteBot answers with a bool, so each failure it reports gives the same notice. The row
    // itself disappears only through the reload at the end.
    QCoro::Task<bool> deleting = BotService::instance().deleteBot(bot_listing::id(bot));
    const bool deleted = co_await std::move(deleting);
    if (!shown)
        co_return;
    if (!deleted) {
        notice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    notice(l10n::tr(QStringLiteral("bot_deleted")));
    co_await load();
}

// Storing this function is what lets settingsTabs list the bots tab; until then the tab is missing
// even in core mode. Each call of the function makes a new screen without a parent, which starts
// its own load, and the caller has to take it over.
void installBotDeveloperScreen() {
    SettingsSeams::instance().botsScreen = [] { return new BotsSettingsScreen; };
}

} // namespace belmiq

/*
 * Shows a bot's details in a modal dialog or a bottom sheet and tells the opener whether the add
 * button was pressed. The constructor builds the lasting frame and a first body from the catalogue
 * object, then starts load() and loadOwner(). These may finish in either order: each writes its
 * own fields and calls rebuild(), which replaces the whole body with one made from the current
 * _bot, _owner, _loading and _detailsLoaded. The static show() opens the view, waits until it
 * closes and then runs the add callback.
 */
#include "features/servers/widgets/bot_details_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/models/bot_command.h"
#include "core/models/bot_listing.h"
#include "core/services/bot_service.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/breakpoints.h"
#include "core/utils/spawn.h"
#include "features/servers/models/bot_permission_choice.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "shared/widgets/bot_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/formatted_text.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/sheet_grab_handle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QLabel* botMutedLine(const QString& text) {
    QLabel* label = botLabel(text, 13, &AppColors::textSecondary);
    label->setWordWrap(true);
    return label;
}

// A titled box: icon mark, upper-case title, then the body.
QFrame* botDetailsPanel(const QString& mark, const QString& titleKey, QWidget* body) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("bot_details_panel"));
    // The id selector keeps the border and background off the widgets inside, which a bare rule
    // would also reach. HexArgb carries the alpha of the theme colours along.
    box->setStyleSheet(
        QStringLiteral("#bot_details_panel { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppColors::cardBackground().name(QColor::HexArgb),
                 AppColors::dividerLight().name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(botLabel(mark, 14, &AppColors::primaryLight, true));
    header->addWidget(botLabel(l10n::tr(titleKey).toUpper(), 11, &AppColors::textSecondary, true), 1);
    column->addLayout(header);
    column->addWidget(body);
    return box;
}

QList<BotCommand> botCommandsOf(const Json& bot) {
    // If parsing throws, the bot counts as having no commands, so the rest of the view can still
    // be built.
    try {
        return BotCommand::listFrom(bot.value("commands", Json::array()));
    } catch (const std::exception&) {
        return {};
    }
}

QString botCreatedText(const Json& bot) {
    const QDateTime created = QDateTime::fromString(bot_listing::text(bot, "created_at"), Qt::ISODateWithMs);
    // A missing or unreadable date gives an empty text, and buildBody() then leaves the line out.
    if (!created.isValid())
        return {};
    // The day is the viewer's own: 23:30 UTC on 1 May reads as 2 May at UTC+2.
    return l10n::formatDateSkeleton(created.toLocalTime(), QStringLiteral("yMMMd"));
}

} // namespace

// The bot is copied into _catalogue before it is moved into _bot. Members are initialised in the
// order they are declared, so _catalogue must stay declared ahead of _bot.
BotDetailsView::BotDetailsView(Json bot, bool asSheet, QWidget* parent)
    : QDialog(parent)
    , _asSheet(asSheet)
    , _catalogue(bot)
    , _bot(std::move(bot)) {
    setObjectName(QStringLiteral("bot_details"));
    setModal(true);
    setWindowTitle(bot_listing::shownName(_bot));
    const QWidget* window = parent ? parent->window() : nullptr;
    if (_asSheet) {
        setFixedWidth(int(windowWidthOf(parent)));
        if (window)
            setMaximumHeight(int(window->height() * 0.9));
        setAttribute(Qt::WA_StyledBackground);
        // Only the top corners are round, since the sheet's foot sits on the window's edge.
        setStyleSheet(QStringLiteral("#bot_details { background: %1; border-top-left-radius: 16px; "
                                     "border-top-right-radius: 16px; }")
                          .arg(AppColors::cardBackground().name(QColor::HexArgb)));
    } else {
        // A window too small to measure still gets a usable width.
        setFixedWidth(int(std::max(280.0, clampDialogWidth(parent, 440))));
        // A window 700 high allows 630; from 756 upwards the limit stays at 680. Without a parent
        // there is no limit.
        if (window)
            setMaximumHeight(std::min(680, int(window->height() * 0.9)));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The body gets a slot of its own above the actions, so replacing it leaves the add button and
    // its connection alone.
    _bodyHost = new QVBoxLayout;
    column->addLayout(_bodyHost, 1);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 4, 20, 16);
    auto* add = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("add_bot_to_server")));
    add->setObjectName(QStringLiteral("bot_details_add"));
    add->setCursor(Qt::PointingHandCursor);
    add->setMinimumHeight(40);
    connect(add, &QPushButton::clicked, this, [this] {
        // Must be set before accept(), which emits accepted(); the handler in show() reads the
        // flag at that moment.
        _addChosen = true;
        accept();
    });
    actions->addWidget(add);
    column->addLayout(actions);
    // Comes before the loads are started: a QCoro task runs at once up to its first real wait, so
    // load() may call rebuild() while the constructor is still running, for instance when the bot
    // has no id. _bodyHost has to exist by then.
    rebuild();
    spawn(load(), this, QStringLiteral("loading a bot's details"));
    spawn(loadOwner(bot_listing::text(_bot, "owner_id")), this, QStringLiteral("finding a bot's maker"));
}

QCoro::Task<> BotDetailsView::load() {
    // Guards the time spent waiting: the view can go away before the answer comes, so after
    // resuming no member is touched until this has been checked.
    StillShown shown(this);
    const QString id = bot_listing::id(_catalogue);
    std::optional<Json> record;
    // Without an id there is nothing to ask for, yet the code below still runs so that the loading
    // state ends.
    if (!id.isEmpty()) {
        QCoro::Task<std::optional<Json>> loading = BotService::instance().getBot(id);
        record = co_await std::move(loading);
    }
    if (!shown)
        co_return;
    // Cleared whether or not a record came, otherwise the busy ring in the commands panel would
    // keep turning after a failed request.
    _loading = false;
    if (record && record->is_object()) {
        // The record wins for keys both have, and keys only the catalogue knows survive: {name: A,
        // usage: x} overlaid with {name: B} gives {name: B, usage: x}.
        Json merged = _catalogue;
        for (auto it = record->begin(); it != record->end(); ++it)
            merged[it.key()] = it.value();
        _bot = std::move(merged);
        _detailsLoaded = true;
    }
    rebuild();
}

QCoro::Task<> BotDetailsView::loadOwner(QString ownerId) {
    if (ownerId.isEmpty())
        co_return;
    StillShown shown(this);
    QCoro::Task<std::optional<User>> asking = ProfileService::instance().getProfile(ownerId);
    const std::optional<User> profile = co_await std::move(asking);
    if (!shown || !profile)
        co_return;
    // A display name that is absent or only spaces falls back to the username. The last branch
    // dereferences displayName, which by then is known to hold text.
    const QString name = profile->displayName.value_or(QString()).trimmed().isEmpty()
                             ? profile->username.trimmed()
                             : profile->displayName->trimmed();
    // With no usable name the current body stays as it is, without a maker line.
    if (name.isEmpty())
        co_return;
    _owner = name;
    rebuild();
}

void BotDetailsView::rebuild() {
    // The old body leaves the layout at once, so it does not share the space with the new one, but
    // is destroyed only when control is back in the event loop. There is no old body on the first
    // call.
    if (_body) {
        _bodyHost->removeWidget(_body);
        _body->deleteLater();
    }
    _body = buildBody();
    _bodyHost->addWidget(_body, 1);
}

// Builds the header and the scrolling panels from the current fields and changes none of them. The
// result has no parent until rebuild() adds it to the layout.
QWidget* BotDetailsView::buildBody() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A sheet has this handle in place of the close button, which is added further down for the
    // dialog form only.
    if (_asSheet)
        addSheetGrabHandle(*column, QStringLiteral("bot_details_grab_handle"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, _asSheet ? 8 : 20, 8, 12);
    header->setSpacing(14);
    header->addWidget(new BotAvatar(bot_listing::text(_bot, "icon_url"), BotAvatarLook{64, 16, true, {}}), 0,
                      Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel* name = botLabel(bot_listing::shownName(_bot), 20, &AppColors::onSurface, true);
    name->setObjectName(QStringLiteral("bot_details_name"));
    name->setWordWrap(true);
    titles->addWidget(name);
    auto* badge = new QLabel(l10n::tr(QStringLiteral("bot_badge")));
    QFont badgeFont = appFont(10);
    badgeFont.setBold(true);
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    badge->setFont(badgeFont);
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 2px 6px;")
                             .arg(AppColors::primary().name()));
    // The alignment keeps the badge at its own width; without it the coloured background would
    // stretch across the column.
    titles->addWidget(badge, 0, Qt::AlignLeading);
    titles->addStretch(1);
    header->addLayout(titles, 1);
    if (!_asSheet) {
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("bot_details_close"));
        close->setText(QStringLiteral("\u2715"));
        close->setToolTip(l10n::tr(QStringLiteral("close")));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        header->addWidget(close, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    auto* panels = new QWidget;
    auto* stack = new QVBoxLayout(panels);
    stack->setContentsMargins(20, 4, 20, 12);
    stack->setSpacing(12);

    const QString description = bot_listing::text(_bot, "description").trimmed();
    QWidget* about = nullptr;
    if (description.isEmpty()) {
        about = botMutedLine(l10n::tr(QStringLiteral("bot_details_no_description")));
    } else {
        auto* formatted = new FormattedText(description, 14);
        formatted->setConfirmsOutsideLinks(true);
        about = formatted;
    }
    // Set on whichever widget was chosen, so the name finds the placeholder as well as the
    // formatted text.
    about->setObjectName(QStringLiteral("bot_details_description"));
    stack->addWidget(botDetailsPanel(QStringLiteral("i"), QStringLiteral("bot_details_about"), about));

    auto* commandsBody = new QWidget;
    auto* commandRows = new QVBoxLayout(commandsBody);
    commandRows->setContentsMargins(0, 0, 0, 0);
    commandRows->setSpacing(6);
    const QString usage = bot_listing::text(_bot, "usage").trimmed();
    const QList<BotCommand> commands = botCommandsOf(_bot);
    if (!usage.isEmpty()) {
        QLabel* usageText = botLabel(usage, 13, &AppColors::onSurface);
        usageText->setWordWrap(true);
        commandRows->addWidget(usageText);
    }
    // The ring or the "no commands" line appears only when there is neither usage text nor a
    // command. Whatever the catalogue object already holds is shown without waiting for the
    // record.
    if (usage.isEmpty() && commands.isEmpty()) {
        if (_loading)
            commandRows->addWidget(new BusyRing(16));
        else
            commandRows->addWidget(botMutedLine(l10n::tr(QStringLiteral("bot_details_no_commands"))));
    }
    // Commands follow the usage text rather than replace it. Each gets its signature, then its
    // description unless that is blank, then one line per option.
    for (const BotCommand& command : commands) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("bot_details_command_") + command.name);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(botLabel(commandSignature(command), 13, &AppColors::primaryLight, true));
        if (!command.description.trimmed().isEmpty()) {
            QLabel* text = botLabel(command.description.trimmed(), 13, &AppColors::onSurface);
            text->setWordWrap(true);
            lines->addWidget(text);
        }
        for (const CommandOption& option : command.options)
            lines->addWidget(botLabel(optionSummary(option), 12, &AppColors::onSurface54));
        commandRows->addWidget(row);
    }
    stack->addWidget(
        botDetailsPanel(QStringLiteral(">_"), QStringLiteral("bot_what_it_can_do"), commandsBody));

    auto* permissionsBody = new QWidget;
    auto* permissionRows = new QVBoxLayout(permissionsBody);
    permissionRows->setContentsMargins(0, 0, 0, 0);
    permissionRows->setSpacing(4);
    const QList<AskedPermission> asked =
        askedPermissions(bot_listing::integer(_bot, "requested_permissions"));
    if (asked.isEmpty()) {
        permissionRows->addWidget(botMutedLine(l10n::tr(QStringLiteral("bot_details_asks_nothing"))));
    } else {
        permissionRows->addWidget(botMutedLine(l10n::tr(QStringLiteral("bot_details_asks_for_note"))));
        for (const AskedPermission& permission : asked) {
            auto* row = new QWidget;
            // The name carries the bit in decimal, so the bit 0x40 gives
            // "bot_details_permission_64".
            row->setObjectName(QStringLiteral("bot_details_permission_") +
                               QString::number(quint64(permission.bit)));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(8);
            // This one permission gets a warning sign and the danger colour; the others get a tick
            // in the normal colours.
            const bool administrator = permission.bit == 0x40;
            line->addWidget(botLabel(administrator ? QStringLiteral("\u26A0") : QStringLiteral("\u2713"), 13,
                                     administrator ? &AppColors::danger : &AppColors::primaryLight, true),
                            0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            QLabel* title =
                botLabel(permission.name, 13, administrator ? &AppColors::danger : &AppColors::onSurface);
            // botLabel() offers only normal or bold, so the weight in between is set on a copy of
            // the label's font, which keeps its size and family.
            QFont titleFont = title->font();
            titleFont.setWeight(QFont::DemiBold);
            title->setFont(titleFont);
            title->setWordWrap(true);
            texts->addWidget(title);
            if (!permission.description.isEmpty()) {
                QLabel* description = botLabel(permission.description, 12, &AppColors::textSecondary);
                description->setWordWrap(true);
                texts->addWidget(description);
            }
            line->addLayout(texts, 1);
            permissionRows->addWidget(row);
        }
    }
    stack->addWidget(
        botDetailsPanel(QStringLiteral("\u2714"), QStringLiteral("bot_details_asks_for"), permissionsBody));

    QStringList info;
    // _owner stays empty until loadOwner() has found a name, so the first body has no such line.
    if (!_owner.isEmpty())
        info << l10n::trArgs(QStringLiteral("bot_made_by"), {{QStringLiteral("name"), _owner}});
    const QString created = botCreatedText(_bot);
    auto* infoBody = new QWidget;
    auto* infoLines = new QVBoxLayout(infoBody);
    infoLines->setContentsMargins(0, 0, 0, 0);
    infoLines->setSpacing(4);
    for (const QString& line : info)
        infoLines->addWidget(botMutedLine(line));
    // The count waits for the full record. If that request fails, the line stays out instead of
    // showing a number from the catalogue object.
    if (_detailsLoaded) {
        QLabel* servers = botMutedLine(bot_listing::serverCountLabel(_bot));
        servers->setObjectName(QStringLiteral("bot_details_server_count"));
        infoLines->addWidget(servers);
    }
    if (!created.isEmpty())
        infoLines->addWidget(botMutedLine(
            l10n::trArgs(QStringLiteral("bot_details_created"), {{QStringLiteral("date"), created}})));
    // The count includes every line added above. When there is none the panel is dropped, and
    // infoBody has to be deleted by hand because no layout or parent has taken it over.
    if (infoLines->count() > 0)
        stack->addWidget(
            botDetailsPanel(QStringLiteral("\u2116"), QStringLiteral("bot_where_from"), infoBody));
    else
        delete infoBody;
    stack->addStretch(1);
    // Only the panels scroll. The header lies outside the scroll area, so the name and the close
    // button stay in view on a long page.
    column->addWidget(plainScrollArea(panels), 1);
    return body;
}

void BotDetailsView::showEvent(QShowEvent* event) {
    // The base class goes first because QDialog may position the dialog while showing it, which
    // would undo the pinning.
    QDialog::showEvent(event);
    pinToWindowBottom();
}

void BotDetailsView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Runs again whenever the height changes, since a resize keeps the top edge in place and a
    // taller body would push the foot below the window.
    pinToWindowBottom();
}

void BotDetailsView::pinToWindowBottom() {
    // The dialog form and a sheet without a parent are left where they are.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!_asSheet || !window)
        return;
    // The dialog is a window itself, so move() takes screen coordinates. In a window 800 high a
    // sheet of 500 starts 300 below the top; grown to 600 it starts at 200.
    move(window->mapToGlobal(QPoint(0, window->height() - height())));
}

QCoro::Task<> BotDetailsView::show(QWidget* parent, Json bot, std::function<void()> onAdd) {
    // The form is chosen once, here: a window that becomes narrow or wide later does not turn one
    // into the other.
    QPointer<BotDetailsView> dialog = new BotDetailsView(std::move(bot), isNarrowScreen(parent), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, so the answer is kept in a shared flag that outlives
    // it and can still be read after the wait.
    auto adding = std::make_shared<bool>(false);
    BotDetailsView* shown = dialog.data();
    // Copies the choice while the dialog still exists. Closing it any other way, by rejecting,
    // leaves the flag false.
    connect(shown, &QDialog::accepted, shown, [adding, shown] { *adding = shown->_addChosen; });
    co_await openDialogAndWait(dialog, OutsideClick::closes);
    // The details close before the install flow's first dialog opens.
    if (*adding && onAdd)
        onAdd();
}

} // namespace belmiq

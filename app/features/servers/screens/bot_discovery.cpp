/*
 * Fills a scroll area with the public bots and carries an install from the click to the notice.
 * Searches and the first load go through loadBots, which numbers its requests so that a late
 * answer is dropped, and showCards then draws the result, the empty view or placeholders from the
 * stored state. Whether the create button appears is asked separately and may be answered before
 * or after the list. Installs are remembered by bot id rather than on the cards, since the cards
 * are thrown away with each new list.
 */
#include "features/servers/screens/bot_discovery.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/bot_listing.h"
#include "core/services/bot_service.h"
#include "core/services/server_service.h"
#include "core/theme/follow_palette.h"
#include "core/utils/breakpoints.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/servers/models/bot_catalogue_layout.h"
#include "features/servers/widgets/bot_card.h"
#include "features/servers/widgets/bot_card_grid.h"
#include "features/servers/widgets/bot_details_view.h"
#include "features/servers/widgets/bot_dialog_parts.h"
#include "features/servers/widgets/bot_permissions_dialog.h"
#include "features/servers/widgets/bot_server_picker.h"
#include "features/servers/widgets/server_glyphs.h"
#include "shared/widgets/bot_avatar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Placeholder cards drawn while a load is pending, when the number of results is not known yet.
constexpr int kBotSkeletons = 6;

// The robot and the empty text, with the create button under them when the user may make bots.
QWidget* botCatalogueEmpty(QPushButton* create) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("bot_discovery_empty"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    QWidget* robot = botGlyphArt(48);
    column->addWidget(robot, 0, Qt::AlignHCenter);
    QLabel* text = botLabel(l10n::tr(QStringLiteral("no_public_bots")), 16, &AppColors::textSecondary);
    text->setObjectName(QStringLiteral("no_public_bots"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (create) {
        column->addSpacing(12);
        column->addWidget(create, 0, Qt::AlignHCenter);
    }
    // With one part of stretch above and two below, the content sits a third of the way down the
    // free height: of 300 spare pixels, 100 go above it and 200 below.
    column->addStretch(2);
    return box;
}

} // namespace

// The scroll area has to exist before showCards runs, and the two requests start last because
// their handlers use the widgets made here.
BotDiscovery::BotDiscovery(Actions actions, QWidget* parent)
    : QWidget(parent)
    , _actions(std::move(actions)) {
    setObjectName(QStringLiteral("bot_discovery"));
    const int inset = bot_catalogue::sideInset(isNarrowScreen(parent ? parent : this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _create = createButton();
    _create->hide();
    auto* createRow = new QHBoxLayout;
    createRow->setContentsMargins(inset, 16, inset, 0);
    createRow->addWidget(_create, 0, Qt::AlignLeading);
    createRow->addStretch(1);
    column->addLayout(createRow);

    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("bot_discovery_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("search_bots")));
    _search->setMinimumHeight(40);
    QAction* icon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // The icon is a painted picture and the style sheet holds its colours as text, so neither
    // would follow a theme switch by itself; both are made again here.
    followPalette(_search, [search = _search, icon] {
        icon->setIcon(serverGlyphIcon(ServerGlyph::search, AppColors::textSecondary(), 18));
        search->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 12px;"
                           " padding: 0 10px; font-size: 14px; }")
                .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name()));
    });
    connect(_search, &QLineEdit::textChanged, this, &BotDiscovery::onSearchChanged);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(inset, 16, inset, 0);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("bot_discovery_list"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(_scroll, 1);

    showCards();
    spawn(loadBots(QString()), this, QStringLiteral("loading the bot catalogue"));
    spawn(loadWhetherICanCreate(), this, QStringLiteral("asking whether bots may be made"));
}

// Makes a new button on each call, because one stays in the top row while another belongs to the
// empty view and goes when that view is replaced. A click does nothing when no create action was
// given.
QPushButton* BotDiscovery::createButton() {
    auto* button = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("bot_create")));
    button->setObjectName(QStringLiteral("bot_discovery_create"));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this] {
        if (_actions.createBot)
            _actions.createBot();
    });
    return button;
}

// A failed answer is treated like a refusal: the button stays hidden and nothing is reported.
QCoro::Task<> BotDiscovery::loadWhetherICanCreate() {
    StillShown shown(this);
    QCoro::Task<MyBots> asking = BotService::instance().listMyBotsWithAccess();
    const MyBots mine = co_await std::move(asking);
    if (!shown || mine.failed || !mine.canCreate)
        co_return;
    _canCreate = true;
    _create->show();
    // An empty view already on screen was built without the button, so it is built again. During a
    // load nothing needs doing, as the view that follows reads the flag.
    if (_bots.isEmpty() && !_loading)
        showCards();
}

// Shows placeholders at once and the bots when they arrive. Each call takes the next number, and
// only the latest may write its answer: if the search for "mu" is request 2 and "music" is request
// 3, an answer to 2 that comes after 3 was sent finds another number and is dropped.
QCoro::Task<> BotDiscovery::loadBots(QString query) {
    StillShown shown(this);
    const int request = ++_request;
    _loading = true;
    showCards();
    // An empty search is sent as no query at all, which is also how the first load asks.
    std::optional<QString> asked;
    if (!query.isEmpty())
        asked = query;
    QCoro::Task<Json> loading = BotService::instance().discoverBots(asked, kPageSize, 0);
    const Json reply = co_await std::move(loading);
    // Only the newest search is shown.
    if (!shown || request != _request)
        co_return;
    _bots = bot_listing::objectsOf(reply, "bots");
    _loading = false;
    showCards();
}

// Each change cancels the pending timer and starts another, so a run of quick keystrokes ends in
// one search.
void BotDiscovery::onSearchChanged() {
    Clock& clock = Clock::instance();
    clock.cancel(_debounce);
    _debounce = clock.singleShot(kDebounceMs, this, [this] {
        _debounce = 0;
        // The field is read when the timer fires, so the search uses what stands there then.
        // Spaces alone are trimmed to the empty query.
        spawn(loadBots(_search->text().trimmed()), this, QStringLiteral("searching the bot catalogue"));
    });
}

// Builds the whole content again from the stored state. QScrollArea deletes its former widget in
// setWidget, so the grid pointer is cleared first and set again only for a grid of real cards;
// setInstalling relies on it being either null or alive.
void BotDiscovery::showCards() {
    const int inset = bot_catalogue::sideInset(isNarrowScreen(this));
    QList<QWidget*> cards;
    _grid = nullptr;
    if (_loading) {
        for (int i = 0; i < kBotSkeletons; ++i)
            cards << new BotCardSkeleton;
    } else if (_bots.isEmpty()) {
        _scroll->setWidget(botCatalogueEmpty(_canCreate ? createButton() : nullptr));
        return;
    } else {
        for (const Json& bot : _bots) {
            const QString id = bot_listing::id(bot);
            BotCard::Actions actions;
            // The callbacks hold their own copy of the bot, since the stored list may be replaced
            // by another search while a card or a dialog still uses it.
            actions.open = [this, bot] { openDetails(bot); };
            actions.add = [this, bot] {
                spawn(addBotToServer(bot), this, QStringLiteral("adding a bot to a server"));
            };
            if (_actions.staffBot)
                actions.staff = [this, id, name = bot_listing::shownName(bot)] {
                    _actions.staffBot(id, name);
                };
            auto* card = new BotCard(bot, std::move(actions));
            // A card made during an install, after another search for instance, takes its busy
            // mark from the stored ids.
            card->setInstalling(_installing.contains(id));
            cards << card;
        }
    }
    auto* grid = new BotCardGrid(cards, inset);
    _scroll->setVerticalScrollBarPolicy(_loading ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    _scroll->setWidget(grid);
    if (!_loading)
        _grid = grid;
}

// While a load is pending the cards to come will read the new action, so only cards already on
// screen are built again.
void BotDiscovery::setStaffAction(std::function<void(QString botId, QString botName)> staffBot) {
    _actions.staffBot = std::move(staffBot);
    if (!_loading)
        showCards();
}

void BotDiscovery::openDetails(const Json& bot) {
    // The details view may call back after the catalogue is gone, so the callback holds a guarded
    // pointer and does nothing once that is null.
    spawn(BotDetailsView::show(this, bot,
                               [self = QPointer<BotDiscovery>(this), bot] {
                                   if (self)
                                       spawn(self->addBotToServer(bot), self,
                                             QStringLiteral("adding a bot to a server"));
                               }),
          this, QStringLiteral("showing a bot's details"));
}

// The id is recorded before the grid is looked at, so the mark is kept even while placeholders or
// the empty view are showing. Cards are matched by object name: bot 42 is the card named
// "bot_row_42".
void BotDiscovery::setInstalling(const QString& id, bool installing) {
    if (installing)
        _installing.insert(id);
    else
        _installing.remove(id);
    if (!_grid)
        return;
    for (QWidget* widget : _grid->cards())
        if (auto* card = qobject_cast<BotCard*>(widget);
            card && card->objectName() == QStringLiteral("bot_row_") + id)
            card->setInstalling(installing);
}

// Runs the steps one after another, and after each wait ends quietly if the catalogue is gone.
// Closing either dialog without a choice also ends it, with no notice.
QCoro::Task<> BotDiscovery::addBotToServer(Json bot) {
    StillShown shown(this);
    const QString id = bot_listing::id(bot);
    if (id.isEmpty())
        co_return;
    QCoro::Task<QList<Server>> listing = ServerService::instance().loadServers();
    const QList<Server> servers = co_await std::move(listing);
    if (!shown)
        co_return;
    if (servers.isEmpty()) {
        showTransientNotice(l10n::tr(QStringLiteral("create_bot_first")));
        co_return;
    }
    // The picker receives every server along with a check, made from the server's API address and
    // owner, of whether the user may install bots there.
    QCoro::Task<std::optional<Server>> picking = BotServerPicker::ask(this, servers, [](Server server) {
        return BotService::instance().canInstallBotsOn(server.apiUrl, server.ownerId);
    });
    const std::optional<Server> server = co_await std::move(picking);
    // The install request goes to the picked server's API address, so a server without one cannot
    // be used.
    if (!shown || !server || server->apiUrl.isEmpty())
        co_return;
    QCoro::Task<std::optional<BotPermissionsChoice>> choosing = BotPermissionsDialog::ask(
        this, bot_listing::shownName(bot), bot_listing::integer(bot, "requested_permissions"));
    const std::optional<BotPermissionsChoice> choice = co_await std::move(choosing);
    if (!shown || !choice)
        co_return;
    // Marked only after both dialogs are answered, so backing out of one leaves no card busy.
    setInstalling(id, true);
    QCoro::Task<std::optional<QString>> installing =
        BotService::instance().installBotOnServer(server->apiUrl, id, choice->mask);
    // An empty result means the bot was installed; a value is the refusal, which is turned into a
    // translated text below. What was installed is the mask the user chose, not the bits the bot
    // asked for.
    const std::optional<QString> refusal = co_await std::move(installing);
    if (!shown)
        co_return;
    setInstalling(id, false);
    showTransientNotice(
        l10n::tr(refusal ? BotService::installRefusalKey(*refusal) : QStringLiteral("bot_added")));
}

} // namespace belmiq

/*
 * Builds one community's Sparks wallet as a column of widgets and opens it in a dialog. `load`
 * gathers the wallet, the contributors' profiles, the user's own wallet and the roles, stores them
 * in members and calls `rebuild`, which draws the column from those members alone. Buying, giving,
 * showing oneself and editing levels are coroutines that change a member or call a service, then
 * rebuild or load again. They test `shown` after a wait before they touch the tab, since it can go
 * away meanwhile. The dialog first reads the packs behind a spinner, then puts the tab in its
 * place.
 */
#include "features/sparks/widgets/server_wallet_tab.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/profile_service.h"
#include "core/services/role_service.h"
#include "core/services/sparks_service.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "features/auth/services/purchase_guard.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "features/sparks/widgets/server_sparks_history.h"
#include "features/sparks/widgets/sparks_hero.h"
#include "features/sparks/widgets/sparks_levels_editor.h"
#include "features/sparks/widgets/sparks_pack_tile.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/people_icons.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// A rounded, lightly tinted container for one part of the wallet.
QFrame* walletCard(const QString& name, QVBoxLayout*& column) {
    // The card gets `name` as its object name and the style sheet selects by it. A bare `QFrame`
    // rule would also reach the labels inside, because QLabel is a QFrame, and give each its own
    // border. The colours are written with their alpha, so the faded border stays translucent.
    // `column` is an output: it is overwritten with the card's own layout.
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
            .arg(name, AppColors::cardBackground().name(QColor::HexArgb),
                 sparks_paint::faded(AppColors::primary(), 0.12).name(QColor::HexArgb)));
    column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    return card;
}

// Empty when nobody is signed in, so a comparison with an id that may itself be empty needs its
// own check first.
QString currentUserId() {
    return TokenManager::instance().currentUserId().value_or(QString());
}

} // namespace

ServerWalletTab::ServerWalletTab(Server server, QList<SparksPack> packs, bool owner, QWidget* parent)
    : QWidget(parent)
    , _server(std::move(server))
    , _packs(std::move(packs))
    , _owner(owner)
    // The roles of this community, also when another one is selected (a gift notice opens any).
    , _communityRoles([url = _server.apiUrl] {
        // The address is copied from `_server`, which is declared before `_communityRoles` and so
        // is already filled; the `server` parameter has been moved from by this point. The client
        // is looked up when the lambda runs, with the general community client for a server that
        // has no address of its own.
        return url.isEmpty() ? ApiConfig::instance().communityApi() : ApiConfig::instance().apiClientFor(url);
    }) {
    setObjectName(QStringLiteral("server_wallet_tab"));
    // The column has to exist before anything below can run `rebuild`, which writes into it.
    const SparksWalletColumn page = addSparksWalletColumn(*this, QStringLiteral("server_wallet_scroll"));
    _content = page.content;
    _column = page.column;
    connect(&SparksWalletChanges::instance(), &SparksWalletChanges::changed, this,
            [this] { spawn(load(), this, QStringLiteral("reloading a server's Sparks")); });
    // Cards and texts take their colours when they are created, so a palette change needs them
    // built anew.
    followPalette(this, [this] { rebuild(); });
    spawn(load(), this, QStringLiteral("loading a server's Sparks"));
}

// Results are collected in locals and moved into the members together after the last wait. A
// rebuild that happens in between, for instance on a palette change, therefore still draws one
// consistent older state. Only the wallet itself is required: without it the load counts as
// failed.
QCoro::Task<> ServerWalletTab::load() {
    StillShown shown(this);
    std::optional<ServerWallet> wallet;
    QHash<QString, User> profiles;
    try {
        ServerWallet read = co_await SparksService::serverWallet(_server.id);
        // Set before the profiles are asked for: if that second request throws, the wallet is kept
        // and the supporters appear without their profile names.
        wallet = std::move(read);
        if (!wallet->contributors.isEmpty()) {
            QStringList ids;
            for (const SparksContributor& contributor : wallet->contributors)
                ids << contributor.userId;
            profiles = co_await ProfileService::instance().getProfiles(ids);
        }
    } catch (...) {
    }
    if (!wallet) {
        if (!shown)
            co_return;
        _loadFailed = true; // a wallet shown before stays
        // `rebuild` looks at the failure flag only while there is no wallet, so after a failed
        // reload the earlier page is drawn again.
        rebuild();
        emit loaded();
        co_return;
    }
    std::optional<MySparks> mine;
    try {
        MySparks read = co_await SparksPersonal::me();
        mine = std::move(read);
    } catch (...) {
        // Without the own wallet only the gift from it is missing.
    }
    if (!shown)
        co_return; // the roles are read through this tab's own client
    QList<Role> roles = co_await _communityRoles.listRoles();
    if (!shown)
        co_return;
    _wallet = std::move(wallet);
    _profiles = std::move(profiles);
    _mine = std::move(mine);
    _roles = std::move(roles);
    _loadFailed = false;
    // Counts the successful loads and ends up in the history widget's object name: the first load
    // gives `sparks_history_1`. A rebuild without a load keeps the number.
    ++_historyGeneration;
    rebuild();
    emit loaded();
}

// A contributor without a loaded profile gets a default `User`, so the lookup needs no check. The
// name falls from the display name, unset or empty, to the username and then to the translated
// word for anonymous. Contributors who are not public are not filtered out here.
QList<SparksSupporter> ServerWalletTab::supporters() const {
    QList<SparksSupporter> people;
    if (!_wallet)
        return people;
    for (const SparksContributor& contributor : _wallet->contributors) {
        const User profile = _profiles.value(contributor.userId);
        QString name = profile.displayName.value_or(QString());
        if (name.isEmpty())
            name = profile.username;
        if (name.isEmpty())
            name = l10n::tr(QStringLiteral("anonymous"));
        people.append({name, profile.avatarUrl.value_or(QString()), contributor.total, contributor.userId,
                       profile.wornHatId});
    }
    return people;
}

// The wallet's own figure wins even when it is 0. Without it the user's rows are added up, so rows
// of 30 and 12 give 42. No wallet gives 0, which also keeps the level card away.
qint64 ServerWalletTab::myTotal() const {
    if (!_wallet)
        return 0;
    if (_wallet->myTotal)
        return *_wallet->myTotal;
    qint64 total = 0;
    const QString me = currentUserId();
    for (const SparksContributor& contributor : _wallet->contributors)
        if (contributor.userId == me)
            total += contributor.total;
    return total;
}

// The reference can point into `storage`, which ends with this call, so the levels are returned by
// value.
QList<SparksLevel> ServerWalletTab::ladder() const {
    QList<SparksLevel> storage;
    const QList<SparksLevel>& levels =
        sparksLevelsWith(_wallet ? _wallet->thresholds() : std::nullopt, storage);
    return levels;
}

// The notice is a member, not just a label, so it survives later rebuilds and loads until
// something replaces or resets it.
void ServerWalletTab::setNotice(std::optional<QString> notice) {
    _notice = std::move(notice);
    rebuild();
}

// `packKey` is taken by value because the coroutine needs it after `rebuild` has replaced the
// tiles the click came from. The purchase guard comes first, so a refused purchase leaves the page
// and the old notice as they were.
QCoro::Task<> ServerWalletTab::buy(QString packKey) {
    StillShown shown(this);
    const bool allowed = co_await ensureCanBuy(this);
    if (!allowed || !shown)
        co_return;
    _buying = packKey;
    _notice.reset();
    rebuild();
    // The closure holds copies of both ids and nothing of the tab, so the checkout task does not
    // depend on the tab's members.
    std::function<QCoro::Task<QString>()> checkout = [id = _server.id, packKey] {
        return SparksService::checkout(id, packKey);
    };
    const QString outcome = co_await openCheckoutFrom(this, std::move(checkout));
    if (!shown)
        co_return;
    // Cleared before `setNotice`, whose rebuild then shows the tiles at rest and the outcome in
    // one go.
    _buying.reset();
    setNotice(outcome);
}

// A given amount skips the dialog; none asks for it. The balance is 0 when the own wallet could
// not be read, and the method then ends at once. An amount of 0 or less, given or chosen, also
// ends it without a gift.
QCoro::Task<> ServerWalletTab::giveFromMine(std::optional<qint64> amount) {
    StillShown shown(this);
    const qint64 balance = myBalance();
    if (balance <= 0)
        co_return;
    qint64 chosen = amount.value_or(0);
    if (!amount)
        chosen = co_await showSparksGiveDialog(this, _server.name, balance);
    if (chosen <= 0 || !shown)
        co_return;
    const SparksGiftSender::Outcome outcome = co_await _gifts.send(_server.id, chosen);
    if (!shown)
        co_return;
    // The outcome's text is shown whether or not the gift went through. Only a sent gift changes
    // the figures, so only then is the wallet read again, and the notice stays through that load.
    setNotice(outcome.text);
    if (outcome.sent)
        co_await load();
}

// While the request runs, the override keeps the box at the user's choice and the busy flag
// disables it. Say the wallet holds false and the user ticks the box: it shows true at once. If
// the request fails, dropping the override brings back false, along with a notice.
QCoro::Task<> ServerWalletTab::setShowMe(bool show) {
    StillShown shown(this);
    _showMeOverride = show;
    _showMeBusy = true;
    rebuild();
    bool failed = false;
    try {
        co_await SparksService::setShowMe(_server.id, show);
    } catch (...) {
        failed = true;
    }
    if (!shown)
        co_return;
    if (failed)
        _notice = l10n::tr(QStringLiteral("sparks_show_me_failed"));
    else
        co_await load();
    // The override is dropped only after the reload. Dropped earlier, the box would jump back to
    // the old wallet value until the new one arrived. On a failure the notice was set directly,
    // because this last rebuild draws it anyway.
    if (!shown)
        co_return;
    _showMeOverride.reset();
    _showMeBusy = false;
    rebuild();
}

// The roles are read afresh for the editor, and those of the last load stand in when the answer is
// empty. `_wallet` still holds a value after the wait, since `load` replaces it only with another
// wallet.
QCoro::Task<> ServerWalletTab::editLevels() {
    StillShown shown(this);
    if (!_wallet)
        co_return;
    QList<Role> roles = co_await _communityRoles.listRoles();
    if (!shown)
        co_return;
    if (roles.isEmpty())
        roles = _roles;
    const bool saved = co_await showSparksLevelsEditor(this, _wallet->levels, roles, _server);
    if (!saved || !shown)
        co_return;
    setNotice(l10n::tr(QStringLiteral("sparks_levels_saved")));
    co_await load();
}

// Draws the whole column anew, so anything that must outlast a rebuild belongs in a member, not in
// a widget. The hero is the exception: it is taken out and put back, which lets its number run
// from the old balance to the new one. Without a wallet the hero has no place in the column and is
// deleted; deleting null is harmless on the first call.
void ServerWalletTab::rebuild() {
    SparksHero* hero = takeSparksWalletColumn({_content, _column});
    if (!_wallet) {
        delete hero;
        fillSparksWalletPending(*_column, _loadFailed, this,
                                [this] { spawn(load(), this, QStringLiteral("loading a server's Sparks")); });
        return;
    }
    if (hero)
        hero->setBalance(_wallet->balance);
    else
        hero = new SparksHero(_wallet->balance, l10n::tr(QStringLiteral("sparks_explainer")));
    _column->addWidget(hero);
    hero->show();

    if (!_packs.isEmpty())
        addBuySection();
    if (_notice) {
        _column->addSpacing(10);
        auto* notice = sparksText(*_notice, 12, AppColors::onSurface70());
        notice->setObjectName(QStringLiteral("sparks_notice"));
        _column->addWidget(notice);
    }
    if (myTotal() > 0)
        addLevelCard();
    addSupporters();

    _column->addWidget(
        new SparksSection(l10n::tr(QStringLiteral("sparks_levels_section")), PeopleIcon::medal));
    QHash<QString, Role> roles;
    for (const Role& role : _roles)
        roles.insert(role.id, role);
    // Stays an empty function for everyone but the owner, so the ladder is given no edit action to
    // run.
    std::function<void()> edit;
    if (_owner)
        edit = [this] { spawn(editLevels(), this, QStringLiteral("editing the supporter levels")); };
    QVBoxLayout* ladderColumn = nullptr;
    QFrame* ladderCard = walletCard(QStringLiteral("sparks_levels_card"), ladderColumn);
    ladderColumn->addWidget(new SparksLevelLadder(_wallet->levels, roles, std::move(edit)));
    _column->addWidget(ladderCard);

    _column->addWidget(
        new SparksSection(l10n::tr(QStringLiteral("sparks_history_title")), SparksIcon::receipt));
    // Each rebuild makes a new history, which starts without rows and pages again from the first.
    // The false asks for the community's ledger, not the user's own.
    auto* history = new ServerSparksHistory(_server.id, false);
    history->setObjectName(QStringLiteral("sparks_history_%1").arg(_historyGeneration));
    _column->addWidget(history);
    // Takes up the spare height, so a short page keeps its sections together at the top.
    _column->addStretch(1);
}

// Called only when there are packs on offer, so the button for giving from the own wallet, placed
// in here, depends on them too. That button also needs a balance above 0, which an unread own
// wallet does not have.
void ServerWalletTab::addBuySection() {
    _column->addWidget(
        new SparksSection(l10n::tr(QStringLiteral("sparks_buy_title")), SparksIcon::addCircle));
    _column->addWidget(new GuestBuyNotice);
    _column->addWidget(sparksPackTiles(_packs, _buying, [this](const QString& key) {
        spawn(buy(key), this, QStringLiteral("buying Sparks for a server"));
    }));
    if (myBalance() > 0) {
        _column->addSpacing(12);
        auto* give = new QPushButton(l10n::trArgs(QStringLiteral("sparks_give_from_mine"),
                                                  {{QStringLiteral("have"), QString::number(myBalance())}}));
        give->setObjectName(QStringLiteral("sparks_give_from_mine"));
        give->setProperty("variant", "outlined");
        give->setIcon(sparksButtonIcon(SparksIcon::gift, AppColors::primary()));
        give->setIconSize(QSize(16, 16));
        give->setCursor(Qt::PointingHandCursor);
        connect(give, &QPushButton::clicked, this,
                [this] { spawn(giveFromMine(), this, QStringLiteral("giving Sparks to a server")); });
        _column->addWidget(give, 0, Qt::AlignLeft);
    }
    _column->addSpacing(8);
    _column->addWidget(
        sparksText(l10n::tr(QStringLiteral("sparks_seller_note")), 11, AppColors::textTertiary()));
}

// Needs a wallet, which `rebuild` has checked. The checkbox appears only when the wallet states
// the user's own figure; a total added up from the rows shows the progress alone.
void ServerWalletTab::addLevelCard() {
    _column->addWidget(new SparksSection(l10n::tr(QStringLiteral("sparks_your_level")), PeopleIcon::star));
    QVBoxLayout* column = nullptr;
    QFrame* card = walletCard(QStringLiteral("sparks_your_level_card"), column);
    column->addWidget(new LevelProgress(myTotal(), ladder()));
    if (_wallet->myTotal) {
        column->addSpacing(10);
        auto* showMe = new QCheckBox(l10n::tr(QStringLiteral("sparks_show_me")));
        showMe->setObjectName(QStringLiteral("sparks_show_me"));
        showMe->setChecked(_showMeOverride.value_or(_wallet->showMePublicly));
        showMe->setEnabled(!_showMeBusy);
        // Connected after `setChecked`, otherwise restoring a ticked box in a rebuild would emit
        // `toggled` and start another request.
        connect(showMe, &QCheckBox::toggled, this, [this](bool on) {
            spawn(setShowMe(on), this, QStringLiteral("showing on the supporters list"));
        });
        column->addWidget(showMe);
        column->addWidget(
            sparksText(l10n::tr(QStringLiteral("sparks_show_me_hint")), 11, AppColors::textTertiary()));
    }
    _column->addWidget(card);
}

void ServerWalletTab::addSupporters() {
    _column->addWidget(
        new SparksSection(l10n::tr(QStringLiteral("sparks_top_supporters")), SparksIcon::trophy));
    const QList<SparksSupporter> people = supporters();
    if (!people.isEmpty()) {
        _column->addWidget(new SupportersBoard(people, ladder()));
    } else {
        QVBoxLayout* column = nullptr;
        QFrame* card = walletCard(QStringLiteral("sparks_first_supporter"), column);
        auto* line = new QHBoxLayout;
        line->addWidget(
            new SparksIconBox(SparksIcon::trophy, 22, AppColors::pick(QColor(0xE8C98A), QColor(0x6B4F14))));
        line->addSpacing(10);
        line->addWidget(
            sparksText(l10n::tr(QStringLiteral("sparks_first_supporter")), 13, AppColors::onSurface70()), 1);
        column->addLayout(line);
        _column->addWidget(card);
    }
    // Looks at the wallet's contributors, because the board's entries do not carry `isPublic`. The
    // hint is for the owner, and one contributor who is not public is enough.
    const bool someoneHidden = std::any_of(_wallet->contributors.begin(), _wallet->contributors.end(),
                                           [](const SparksContributor& c) { return !c.isPublic; });
    if (_owner && someoneHidden) {
        _column->addSpacing(8);
        auto* hint = sparksText(l10n::tr(QStringLiteral("sparks_supporters_owner_hint")), 11,
                                AppColors::textTertiary());
        hint->setObjectName(QStringLiteral("sparks_supporters_owner_hint"));
        _column->addWidget(hint);
    }
}

namespace {

// Loads the packs on offer, then puts the wallet in the place of the spinner.
QCoro::Task<> fillServerSparksDialog(QPointer<QWidget> body, Server server) {
    QList<SparksPack> packs;
    try {
        packs = co_await SparksService::packs();
    } catch (...) {
        // Without packs the wallet shows without its buy section.
    }
    // The dialog may have been closed during the request; the QPointer is then null and there is
    // nothing left to fill.
    if (!body)
        co_return;
    QLayout* layout = body->layout();
    // Deleting a layout item does not delete its widget, so the spinner and its item go
    // separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An owner id that is missing must not match the empty id of a user who is not signed in.
    const bool owner = !server.ownerId.isEmpty() && server.ownerId == currentUserId();
    layout->addWidget(new ServerWalletTab(server, std::move(packs), owner));
}

} // namespace

// Returns at once with the dialog open and not modal. It deletes itself when closed, so a caller
// who keeps the pointer must be ready for it to go.
QWidget* showServerSparksDialog(QWidget* parent, const Server& server) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("server_sparks_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("sparks_tab")) + QStringLiteral(" · ") + server.name);
    dialog->setMaximumSize(720, 820);
    dialog->resize(680, 780);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 12, 6);
    auto* title = sparksText(dialog->windowTitle(), 18, AppColors::onSurface(), QFont::Bold);
    title->setObjectName(QStringLiteral("server_sparks_title"));
    title->setWordWrap(false);
    // Without wrapping, a label's minimum would be its full text width. This lower one lets a long
    // server name be cut instead of pushing the close button out.
    title->setMinimumWidth(80);
    header->addWidget(title, 1);
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("server_sparks_close"));
    close->setProperty("variant", "text");
    close->setFixedSize(32, 32);
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setAccessibleName(l10n::tr(QStringLiteral("close")));
    close->setCursor(Qt::PointingHandCursor);
    auto* cross = new SparksIconBox(PeopleIcon::close, 18, AppColors::onSurface70(), close);
    // Centres the cross: 32 less 18 leaves 14, so 7 on each side. Mouse events pass through it to
    // the button.
    cross->move(7, 7);
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    header->addWidget(close);
    layout->addLayout(header);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("server_sparks_body"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* waiting = new QWidget;
    waiting->setFixedHeight(200);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new BusyRing(28, 3), 0, Qt::AlignCenter);
    bodyLayout->addWidget(waiting);
    layout->addWidget(body, 1);
    // Started once the body belongs to the dialog, so that closing the dialog destroys the body
    // and clears the pointer the coroutine holds.
    spawn(fillServerSparksDialog(body, server), body, QStringLiteral("opening a server's Sparks"));
    dialog->show();
    return dialog;
}

} // namespace belmiq

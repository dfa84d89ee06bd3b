/*
 * Builds the user's own Sparks wallet page and runs its actions: loading, buying a pack and giving
 * to a community. load() fetches the data and stores it in members, and rebuild() draws the cards
 * from those members alone, so a change of state shows only after a rebuild. The actions are
 * coroutines that can outlive a closed tab, so they check that it is still there after an await
 * before they touch members again. A gift that was sent loads the wallet again, as does each
 * change reported by SparksWalletChanges.
 */
#include "features/sparks/widgets/my_sparks_tab.h"

#include "core/api/api_exception.h"
#include "core/api/clear_text_policy.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/services/sparks_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "features/auth/services/purchase_guard.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "features/sparks/widgets/server_sparks_history.h"
#include "features/sparks/widgets/sparks_hero.h"
#include "features/sparks/widgets/sparks_pack_tile.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "features/sparks/widgets/sparks_supporters.h"
#include "features/sparks/widgets/sparks_wallet_parts.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/sparks_level_badge.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

using namespace sparks_paint;

namespace {

// HexArgb keeps the alpha, as #AARRGGBB, which Qt style sheets understand. The default form of
// name() drops it, and a faint outline would turn solid.
QString colourCss(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

// The community's round avatar: its icon, else the first letter of its name, on a tint of the
// accent.
class ServerPicture : public QWidget {
public:
    ServerPicture(QString name, QString iconUrl, QWidget* parent = nullptr)
        : QWidget(parent)
        , _name(std::move(name))
        , _iconUrl(std::move(iconUrl)) {
        setObjectName(QStringLiteral("sparks_server_picture"));
        setFixedSize(32, 32);
        repaintOnPictures(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.25f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(rect());
        paintSparksPicture(p, rect(), sparksServerIcon(p, _iconUrl, rect()), _name, 14,
                           AppColors::onSurface());
    }

private:
    QString _name;
    QString _iconUrl;
};

} // namespace

QCoro::Task<bool> openSparksCheckout(QWidget* context, QString url) {
    // A checkout is a payment page: only an address over TLS, or one on this machine, where
    // nothing crosses a network, is handed to the browser.
    const QUrl address(url);
    // QUrl gives the scheme in lower case, so an address written with HTTPS matches too. An empty
    // or unparsable address has no scheme and is refused here, before the browser is involved.
    if (address.scheme() != u"https" && !(address.scheme() == u"http" && isLoopbackHost(address.host())))
        co_return false;
    const bool opened = co_await openExternalLink(context, url);
    co_return opened;
}

// A random UUID in its 36-character form, hyphens included.
QString newSparksRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Waits for the dialog and returns the amount through a local that the accepted signal fills in.
// The balance must be at least 1, since the range starts there; give() turns away smaller ones
// before it calls this.
QCoro::Task<qint64> showSparksGiveDialog(QWidget* context, QString serverName, qint64 balance) {
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("sparks_give_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("sparks_give_title")));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(sparksText(serverName, 15, AppColors::onSurface(), QFont::Bold));
    auto* amount = new QSpinBox;
    amount->setObjectName(QStringLiteral("sparks_give_amount"));
    // The spin box holds an int while the balance has 64 bits, so the cap comes before the
    // narrowing. A balance of 5,000,000,000 offers at most 1,000,000,000; one of 20 starts the
    // field at 20, and one of 300 starts it at 50.
    const int most = int(std::min<qint64>(balance, 1'000'000'000));
    amount->setRange(1, most);
    amount->setValue(std::min(most, 50));
    column->addWidget(amount);
    // With more than one Spark to give, a slider moves the amount in whole Sparks.
    if (most > 1) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("sparks_give_slider"));
        slider->setRange(1, most);
        slider->setValue(amount->value());
        // The two fields set each other, and this ends because setValue() emits nothing when the
        // value stays the same. Moving the slider to 30 sets the field to 30, which sets the
        // slider to 30 again, and there it stops.
        QObject::connect(slider, &QSlider::valueChanged, amount, &QSpinBox::setValue);
        QObject::connect(amount, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        column->addWidget(slider);
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    QPushButton* giveButton =
        buttons->addButton(l10n::tr(QStringLiteral("sparks_give")), QDialogButtonBox::AcceptRole);
    giveButton->setObjectName(QStringLiteral("sparks_give_confirm"));
    giveButton->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    QPointer<QSpinBox> field(amount);
    qint64 chosen = 0;
    // The amount is read while the dialog is being accepted, not after the wait, because
    // WA_DeleteOnClose can have destroyed the field by then.
    QObject::connect(dialog, &QDialog::accepted, dialog, [field, &chosen] {
        if (field)
            chosen = field->value();
    });
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // An empty result never equals Accepted, so a dialog that ended without an answer gives 0,
    // just as Cancel does.
    co_return result == QDialog::Accepted ? chosen : 0;
}

MySparksTab::MySparksTab(std::function<void()> openForge, QWidget* parent)
    : QWidget(parent)
    , _openForge(std::move(openForge)) {
    setObjectName(QStringLiteral("my_sparks_tab"));
    const SparksWalletColumn page = addSparksWalletColumn(*this, QStringLiteral("my_sparks_scroll"));
    _content = page.content;
    _column = page.column;
    // The counter belongs to the process, so a change made anywhere in it reloads this tab. With
    // the tab as context object, the connection ends when the tab is destroyed.
    connect(&SparksWalletChanges::instance(), &SparksWalletChanges::changed, this,
            [this] { spawn(load(), this, QStringLiteral("reloading the Sparks wallet")); });
    // The cards copy theme colours into style sheets: a new palette builds them again.
    followPalette(this, [this] { rebuild(); });
    spawn(load(), this, QStringLiteral("loading the Sparks wallet"));
}

// Fetches the wallet, then the packs, then the communities, and applies them together at the end.
// Only the wallet is essential: if it fails, the data of the last good load stays in place, and
// rebuild() still draws it because it looks at _wallet before _loadFailed.
QCoro::Task<> MySparksTab::load() {
    StillShown shown(this);
    // Counts loads as they start, not as they finish. rebuild() writes the number into the object
    // name of the history list.
    ++_generation;
    MySparks wallet;
    try {
        wallet = co_await SparksPersonal::me();
    } catch (...) {
        if (!shown)
            co_return;
        _loadFailed = true;
        rebuild();
        emit loaded();
        co_return;
    }
    QList<SparksPack> packs;
    try {
        // Packs are optional: a failure leaves this list empty, and rebuild() then leaves out the
        // whole buying section.
        packs = co_await SparksService::packs();
    } catch (...) {
    }
    QList<Server> servers;
    try {
        servers = co_await ServerService::instance().loadServers();
    } catch (...) {
    }
    if (!shown)
        co_return;
    // Nothing is awaited between these assignments and the rebuild, so the cards are drawn from
    // the results of one load and not from a mix of two.
    _wallet = std::move(wallet);
    _packs = std::move(packs);
    _servers = std::move(servers);
    _loadFailed = false;
    rebuild();
    emit loaded();
}

// Sums over the wallet's contributions and not over _servers, so totals of 120 and 30 give 150
// even if one of those communities is no longer listed. Before the first successful load the
// result is 0.
qint64 MySparksTab::givenTotal() const {
    qint64 total = 0;
    if (_wallet)
        for (const MySparksContribution& contribution : _wallet->contributions)
            total += contribution.total;
    return total;
}

QStringList MySparksTab::cardOrder() const {
    return _cardOrder;
}

// The status line exists only as part of the built column, so a new text needs a rebuild, and none
// removes the line. The signal comes last, so that a listener finds the new widgets in place.
void MySparksTab::setStatus(std::optional<QString> status) {
    _status = std::move(status);
    rebuild();
    emit statusChanged();
}

// Nothing on the page changes until ensureCanBuy() has agreed; a refusal leaves the earlier status
// text standing.
QCoro::Task<> MySparksTab::buy(QString packKey) {
    StillShown shown(this);
    const bool allowed = co_await ensureCanBuy(this);
    if (!allowed || !shown)
        co_return;
    // While this is set, rebuild() hands the key to the pack tiles. The old status goes at the
    // same time, so that the result of an earlier action does not stand beside a new purchase.
    _buying = packKey;
    _status.reset();
    rebuild();
    // The request is passed on as a function, so no checkout is asked for until openCheckoutFrom()
    // calls it. The key is captured by copy.
    std::function<QCoro::Task<QString>()> checkout = [packKey] {
        return SparksPersonal::checkoutForMe(packKey);
    };
    const QString outcome = co_await openCheckoutFrom(this, std::move(checkout));
    if (!shown)
        co_return;
    // Cleared before setStatus(), whose rebuild then shows the tiles without a purchase under way
    // and the outcome in one pass.
    _buying.reset();
    setStatus(outcome);
}

// A given amount is sent without asking; without one, the dialog supplies it. Zero or less, which
// is also what a cancelled dialog returns, ends the call with no status text.
QCoro::Task<> MySparksTab::give(QString serverId, std::optional<qint64> amount) {
    StillShown shown(this);
    // A wallet that has not loaded counts as empty, so nothing can be given before the first
    // successful load. The value also becomes the upper bound of the dialog.
    const qint64 balance = _wallet ? _wallet->balance : 0;
    if (balance <= 0)
        co_return;
    qint64 chosen = amount.value_or(0);
    if (!amount) {
        QString name;
        for (const Server& server : _servers)
            if (server.id == serverId)
                name = server.name;
        chosen = co_await showSparksGiveDialog(this, name, balance);
    }
    if (chosen <= 0 || !shown)
        co_return;
    const SparksGiftSender::Outcome outcome = co_await _gifts.send(serverId, chosen);
    if (!shown)
        co_return;
    // The outcome is shown first, still beside the old balance; after a sent gift, the load below
    // brings the new balance and totals. That load leaves _status alone, so the text survives it.
    setStatus(outcome.text);
    if (outcome.sent)
        co_await load();
}

// Draws the whole column again from the members, in this order: hero, forge button, packs, status,
// community cards, history. A hero handed back by takeSparksWalletColumn() is used again with new
// figures, while the other parts are created anew. Without a wallet only the pending view is
// filled in.
void MySparksTab::rebuild() {
    SparksHero* hero = takeSparksWalletColumn({_content, _column});
    _cardOrder.clear();
    if (!_wallet) {
        // The pending view has no use for the hero that was taken out, so it ends here. On a first
        // build the pointer is null, and deleting null does nothing.
        delete hero;
        fillSparksWalletPending(*_column, _loadFailed, this,
                                [this] { spawn(load(), this, QStringLiteral("loading the Sparks wallet")); });
        return;
    }
    const MySparks& wallet = *_wallet;

    // The best level anywhere: the highest number, the earlier contribution on a tie.
    std::optional<SparksLevel> best;
    for (const MySparksContribution& contribution : wallet.contributions) {
        QList<SparksLevel> storage;
        const std::optional<SparksLevel> level =
            sparksLevelFor(contribution.total, sparksLevelsWith(contribution.thresholds, storage));
        if (level && (!best || level->level > best->level))
            best = level;
    }
    auto* extra = new QWidget;
    auto* extraLine = new QHBoxLayout(extra);
    extraLine->setContentsMargins(0, 0, 0, 0);
    extraLine->setSpacing(0);
    extraLine->addWidget(new SparksIconBox(SparksIcon::volunteer, 16, QColor(255, 255, 255, 230)));
    extraLine->addSpacing(6);
    auto* given = sparksText(l10n::trArgs(QStringLiteral("sparks_given_total"),
                                          {{QStringLiteral("total"), QString::number(givenTotal())}}),
                             12, Qt::white, QFont::DemiBold);
    given->setObjectName(QStringLiteral("sparks_given_total"));
    given->setWordWrap(false);
    extraLine->addWidget(given);
    extraLine->addStretch(1);
    // Without a level from any contribution, best is still empty and the hero carries no badge.
    if (best) {
        auto* badge = new SparksLevelBadge(*best, true, true);
        badge->setObjectName(QStringLiteral("sparks_best_level"));
        extraLine->addWidget(badge);
    }
    if (hero) {
        // The line from the previous build is deleted at once, so the reused hero never holds two
        // of them. If there is none, findChild() returns null and the delete does nothing.
        delete hero->findChild<QWidget*>(QStringLiteral("sparks_hero_extra"));
        hero->setBalance(wallet.balance);
        hero->layout()->addWidget(extra);
    } else {
        hero = new SparksHero(wallet.balance, l10n::tr(QStringLiteral("sparks_my_explainer")), extra);
    }
    // Named in both branches, because the next rebuild finds the line to replace by this name.
    extra->setObjectName(QStringLiteral("sparks_hero_extra"));
    _column->addWidget(hero);
    hero->show();

    if (_openForge) {
        _column->addSpacing(12);
        auto* forge = new QPushButton(l10n::tr(QStringLiteral("forge_spend_here")));
        forge->setObjectName(QStringLiteral("sparks_open_forge"));
        forge->setProperty("variant", "outlined");
        forge->setIcon(sparksButtonIcon(PeopleIcon::fire, AppColors::goldText()));
        forge->setIconSize(QSize(18, 18));
        // The button is built only when a function was given, so the click can call it without a
        // check.
        connect(forge, &QPushButton::clicked, this, [this] { _openForge(); });
        _column->addWidget(forge, 0, Qt::AlignLeft);
    }
    if (!_packs.isEmpty()) {
        _column->addWidget(
            new SparksSection(l10n::tr(QStringLiteral("sparks_buy_for_me")), SparksIcon::addCircle));
        _column->addWidget(new GuestBuyNotice);
        _column->addWidget(sparksPackTiles(_packs, _buying, [this](const QString& key) {
            spawn(buy(key), this, QStringLiteral("buying Sparks"));
        }));
    }
    if (_status) {
        _column->addSpacing(10);
        auto* status = sparksText(*_status, 12, AppColors::onSurface70());
        status->setObjectName(QStringLiteral("sparks_status"));
        _column->addWidget(status);
    }
    _column->addWidget(
        new SparksSection(l10n::tr(QStringLiteral("sparks_my_support")), SparksIcon::volunteer));
    if (_servers.isEmpty()) {
        auto* none =
            sparksText(l10n::tr(QStringLiteral("sparks_my_support_none")), 13, AppColors::textTertiary());
        none->setObjectName(QStringLiteral("sparks_my_support_none"));
        _column->addWidget(none);
    }
    // Both pointers lead into members that stay unchanged during this call. The contribution is
    // null when the wallet has none for that community.
    struct Card {
        const Server* server;
        const MySparksContribution* contribution;
    };
    QList<Card> cards;
    // Cards follow the list of communities, so a contribution to one outside that list gets no
    // card, though it still counts in the given total above.
    for (const Server& server : _servers) {
        const MySparksContribution* found = nullptr;
        for (const MySparksContribution& contribution : wallet.contributions)
            if (contribution.serverId == server.id)
                found = &contribution;
        cards.append({&server, found});
    }
    // Largest total first, with a missing contribution counted as 0. The sort is stable, so equal
    // totals keep the order of the server list: A 0, B 50, C 0, D 80 becomes D, B, A, C.
    std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
        return (a.contribution ? a.contribution->total : 0) > (b.contribution ? b.contribution->total : 0);
    });
    _cardOrder.clear();
    for (const Card& card : cards) {
        _cardOrder << card.server->id;
        QList<SparksLevel> storage;
        const QList<SparksLevel> ladder =
            sparksLevelsWith(card.contribution ? card.contribution->thresholds : std::nullopt, storage);
        // The server list's icon first; a contribution names the icon too.
        const QString icon = card.server->iconUrl.value_or(QString()).isEmpty() && card.contribution
                                 ? card.contribution->iconUrl
                                 : card.server->iconUrl.value_or(QString());
        _column->addWidget(serverRow(*card.server, icon, card.contribution ? card.contribution->total : 0,
                                     wallet.balance, ladder));
    }
    _column->addWidget(
        new SparksSection(l10n::tr(QStringLiteral("sparks_history_title")), SparksIcon::receipt));
    // The server id can stay empty, because a history in its `mine` mode asks for the user's own
    // ledger and does not use the id. Each rebuild creates a new list, which starts again from the
    // first page.
    auto* history = new ServerSparksHistory(QString(), true);
    history->setObjectName(QStringLiteral("my_sparks_history_%1").arg(_generation));
    _column->addWidget(history);
    // Takes up the spare height, so that a short page stays at the top.
    _column->addStretch(1);
}

// Builds one community card and returns it inside a wrapper that carries the gap below it. The
// total decides the outline, the figure and the level bar; the balance decides only whether the
// Give button can be pressed.
QWidget* MySparksTab::serverRow(const Server& server, const QString& iconUrl, qint64 total, qint64 balance,
                                const QList<SparksLevel>& ladder) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("sparks_server_card"));
    card->setProperty("serverId", server.id);
    QColor outline = AppColors::primary();
    // A community the user has given to stands out: a total of 1 or more gives the outline an
    // alpha of 0.35, a total of 0 gives 0.12.
    outline.setAlphaF(total >= 1 ? 0.35f : 0.12f);
    card->setProperty("outlineAlpha", outline.alphaF());
    // The selector names the card, because QLabel is a QFrame as well: a plain QFrame rule would
    // draw this border around every label inside.
    card->setStyleSheet(
        QStringLiteral(
            "QFrame#sparks_server_card { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(colourCss(AppColors::cardBackground()), colourCss(outline)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(new ServerPicture(server.name, iconUrl));
    line->addSpacing(10);
    auto* name = sparksText(server.name, 14, AppColors::onSurface(), QFont::Bold);
    name->setWordWrap(false);
    // Without word wrap a label asks for the width of its whole text as a minimum. The explicit 40
    // lets a long name be cut instead of pushing the Give button out of the card.
    name->setMinimumWidth(40);
    line->addWidget(name, 1);
    if (total > 0) {
        line->addWidget(new SparksIconBox(PeopleIcon::sparkles, 14, AppColors::primaryLight()));
        line->addSpacing(3);
        line->addWidget(sparksText(QString::number(total), 13, AppColors::onSurface70()));
        line->addSpacing(8);
    }
    auto* giveButton = new QPushButton(l10n::tr(QStringLiteral("sparks_give")));
    giveButton->setObjectName(QStringLiteral("sparks_give_") + server.id);
    giveButton->setIcon(sparksButtonIcon(SparksIcon::gift, Qt::white));
    giveButton->setIconSize(QSize(16, 16));
    // The same limit that give() checks. The button is only as current as the last rebuild, so the
    // check there is still needed.
    giveButton->setEnabled(balance >= 1);
    giveButton->setCursor(Qt::PointingHandCursor);
    // The id is copied, since `server` refers into _servers, which the next load replaces while
    // this button may still exist.
    connect(giveButton, &QPushButton::clicked, this,
            [this, id = server.id] { spawn(give(id), this, QStringLiteral("giving Sparks")); });
    line->addWidget(giveButton);
    column->addLayout(line);
    if (total > 0) {
        column->addSpacing(10);
        column->addWidget(new LevelProgress(total, ladder));
    }
    auto* spaced = new QWidget;
    auto* spacing = new QVBoxLayout(spaced);
    spacing->setContentsMargins(0, 0, 0, 10);
    spacing->addWidget(card);
    return spaced;
}

} // namespace belmiq

/*
 * Shows a server's clan banners and lets its owner fly, claim and buy them. What is drawn comes
 * from `_state`, which load() fetches and a successful action replaces, and after a change
 * rebuild() draws the whole body anew. Buying, claiming and choosing a banner go through apply(),
 * which sets `_busy` for the duration, takes over the returned state or reports the error, and
 * emits changed() on success. The coroutines test StillShown after an await before touching the
 * panel again, as it may have gone meanwhile.
 */
#include "features/servers/widgets/clan_banner_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/reward_service.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "shared/banners/banner_view.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/rebuilt_content.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Takes a translation key, not finished text, and shows the translation in capitals.
QLabel* sectionTitle(const QString& key) {
    QLabel* title = plainLabel(l10n::tr(key).toUpper(), 11, AppColors::textSecondary(), QFont::Bold);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(font);
    return title;
}

class PeopleIconBox : public QWidget {
public:
    PeopleIconBox(PeopleIcon icon, int size, QColor colour)
        : _icon(icon)
        , _colour(colour) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPeopleIcon(painter, _icon, rect(), _colour);
    }

private:
    PeopleIcon _icon;
    QColor _colour;
};

// The chips of a section, wrapped 8 apart both ways.
WrapLayout* chipRow(QVBoxLayout& column) {
    auto* holder = new QWidget;
    auto* row = new WrapLayout(8, 0, holder);
    column.addWidget(holder);
    return row;
}

QWidget* priceTag(qint64 price) {
    auto* tag = new QWidget;
    auto* line = new QHBoxLayout(tag);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    line->addWidget(new PeopleIconBox(PeopleIcon::sparkles, 11, AppColors::goldText()));
    line->addWidget(plainLabel(QString::number(price), 11, AppColors::onSurface(), QFont::ExtraBold));
    return tag;
}

} // namespace

ClanBannerPanel::ClanBannerPanel(QString serverId, std::function<void()> fund, QWidget* parent)
    : QFrame(parent)
    , _serverId(std::move(serverId))
    , _fund(std::move(fund)) {
    setObjectName(QStringLiteral("clan_banner_panel"));
    setStyleSheet(QStringLiteral("QFrame#clan_banner_panel { border: 1px solid %1; border-radius: 12px; }")
                      .arg(AppColors::divider().name(QColor::HexArgb)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    // The outer layout must be installed first, because fillBody() puts the body into layout().
    // Drawing before load() gives the panel content while the request runs.
    rebuild();
    spawn(load(), this, QStringLiteral("loading the clan banners"));
}

// The items that can be bought now: known to the catalogue, not yet owned, and not on offer for
// free. Before the first successful load the list is empty. addShop() depends on the catalogue
// test, as it dereferences the banner without a check.
QList<RewardItem> ClanBannerPanel::shopList() const {
    QList<RewardItem> shop;
    if (!_state)
        return shop;
    for (const RewardItem& item : _state->items) {
        const BannerItem* banner = bannerById(item.ref);
        if (!banner || _state->owned.contains(banner->id))
            continue;
        // While the free pick is open, plain banners appear in addFreeChoices(). Once it is used
        // up, the plain ones not owned return to the shop with their price.
        if (_state->freeAvailable && banner->tier == BannerTier::plain)
            continue; // offered free instead
        shop << item;
    }
    return shop;
}

// Used for the first load, for the retry button and by apply() after some errors.
QCoro::Task<> ClanBannerPanel::load() {
    StillShown shown(this);
    std::optional<ServerBannerState> state = co_await ClanBannerService::load(_serverId);
    if (!shown)
        co_return;
    // A failed reload keeps the earlier `_state`, so the panel goes on showing it. The flag
    // changes the display just when there is no state at all, where it selects the retry button.
    _loadFailed = !state;
    if (state)
        _state = std::move(state);
    rebuild();
    // Sent after a failed load too, so listeners must not take it as proof of new data.
    emit changed();
}

// Runs one service call and resolves to true only if it returned a new state and the panel is
// still shown. Errors are handled here, so callers need no message of their own for them.
QCoro::Task<bool> ClanBannerPanel::apply(std::function<QCoro::Task<ClanBannerResult>()> action) {
    StillShown shown(this);
    // Set before rebuild(), so the chips are redrawn without tap handlers and the claim button
    // disabled while the call runs.
    _busy = true;
    rebuild();
    QCoro::Task<ClanBannerResult> running = action();
    const ClanBannerResult result = co_await std::move(running);
    // False here means the panel is gone, not that the action failed. The service may well have
    // carried it out.
    if (!shown)
        co_return false;
    // Must be cleared before either rebuild() below, or the new chips would stay without handlers.
    _busy = false;
    if (const auto* state = std::get_if<ServerBannerState>(&result)) {
        _state = *state;
        rebuild();
        emit changed();
        co_return true;
    }
    rebuild();
    switch (std::get<ClanBannerError>(result)) {
    case ClanBannerError::notEnoughSparks:
        // Reloads first so that the notice quotes the current balance. If the reload fails, the
        // last known balance is used, or 0 without any state. The await makes a second test of
        // `shown` necessary.
        co_await load();
        if (shown)
            notice(walletShort(_state ? _state->balance : 0));
        break;
    // The reload moves the banner from the shop to the owned section, which is answer enough, so
    // no notice follows.
    case ClanBannerError::alreadyOwned:
        co_await load();
        break;
    case ClanBannerError::notForSale:
        co_await load();
        if (shown)
            notice(l10n::tr(QStringLiteral("forge_not_for_sale")));
        break;
    // This case and the next neither reload nor await, so `shown` still holds from the test above.
    case ClanBannerError::notOwner:
        notice(l10n::tr(QStringLiteral("clan_banner_owner_only")));
        break;
    case ClanBannerError::failed:
        notice(l10n::tr(QStringLiteral("forge_failed")));
        break;
    }
    co_return false;
}

// Checks the balance, asks for confirmation, then buys through apply(). It ends silently when
// there is no state or the item's banner is not in the catalogue.
QCoro::Task<> ClanBannerPanel::buy(RewardItem item) {
    StillShown shown(this);
    const BannerItem* banner = bannerById(item.ref);
    if (!_state || !banner)
        co_return;
    // An item without a price counts as 0, the same figure addShop() puts on its tag.
    const qint64 price = item.priceSparks.value_or(0);
    // Copied because `_state` can be replaced while the question is open. With balance 500 and
    // price 120 the question says 380 will be left; with balance 100 the user gets the notice and
    // no question.
    const qint64 balance = _state->balance;
    if (balance < price) {
        notice(walletShort(balance));
        co_return;
    }
    const QString name = bannerDisplayName(*banner);
    ConfirmQuestion question{
        QStringLiteral("clan_banner"),
        l10n::trArgs(QStringLiteral("clan_banner_buy_title"), {{QStringLiteral("name"), name}}),
        l10n::trArgs(QStringLiteral("clan_banner_buy_body"),
                     {{QStringLiteral("price"), QString::number(price)},
                      {QStringLiteral("balance"), QString::number(balance)},
                      {QStringLiteral("left"), QString::number(balance - price)}}),
        l10n::tr(QStringLiteral("cancel")),
        l10n::trArgs(QStringLiteral("forge_buy_for"), {{QStringLiteral("price"), QString::number(price)}})};
    QCoro::Task<bool> asking = ConfirmDialog::ask(this, std::move(question));
    const bool confirmed = co_await std::move(asking);
    // Either the user declined or the panel went away while the question was open.
    if (!confirmed || !shown)
        co_return;
    // The request id is made once, when the lambda is created, so it belongs to this purchase and
    // not to a call of the lambda. `banner` is read after an await here, so catalogue entries must
    // stay in place.
    std::function<QCoro::Task<ClanBannerResult>()> action = [serverId = _serverId, id = banner->id,
                                                             request = newRequestId()] {
        return ClanBannerService::buy(serverId, id, request);
    };
    const bool bought = co_await apply(std::move(action));
    if (bought && shown)
        notice(l10n::trArgs(QStringLiteral("clan_banner_bought"), {{QStringLiteral("name"), name}}));
}

// Flies the given banner, or takes the current one down when `bannerId` is empty.
QCoro::Task<bool> ClanBannerPanel::setActive(std::optional<QString> bannerId) {
    std::function<QCoro::Task<ClanBannerResult>()> action = [serverId = _serverId, bannerId] {
        return ClanBannerService::setActive(serverId, bannerId);
    };
    co_return co_await apply(std::move(action));
}

// Claims the banner last picked in addFreeChoices(). Without a pick, or while another action runs,
// it returns false and calls nothing, so the dereference below is covered.
QCoro::Task<bool> ClanBannerPanel::claimPicked() {
    if (!_pickedFree || _busy)
        co_return false;
    std::function<QCoro::Task<ClanBannerResult>()> action = [serverId = _serverId, id = *_pickedFree] {
        return ClanBannerService::claimFree(serverId, id);
    };
    co_return co_await apply(std::move(action));
}

// Drops the bool so that the claim button can hand spawn() a task without a result. Failures have
// been reported by apply().
QCoro::Task<> ClanBannerPanel::runClaim() {
    co_await claimPicked();
}

QCoro::Task<> ClanBannerPanel::runSetActive(std::optional<QString> bannerId) {
    co_await setActive(std::move(bannerId));
}

// Keeps the text in `_lastNotice` besides showing it, as the notice on screen is transient.
void ClanBannerPanel::notice(const QString& text) {
    _lastNotice = text;
    showTransientNotice(text);
}

QString ClanBannerPanel::walletShort(qint64 balance) const {
    return l10n::trArgs(QStringLiteral("clan_banner_wallet_short"),
                        {{QStringLiteral("balance"), QString::number(balance)}});
}

// The header shows the fund button only if a callback is set, so a change of callback needs a
// redraw.
void ClanBannerPanel::setFund(std::function<void()> fund) {
    _fund = std::move(fund);
    rebuild();
}

void ClanBannerPanel::rebuild() {
    fillBody();
    _body->show(); // with all its parts, so they show at once
}

// Can run from inside a tap on a chip of the old body, since picking a free banner calls rebuild()
// directly. The old body must therefore outlive this call and cannot be deleted on the spot.
void ClanBannerPanel::fillBody() {
    _body = replaceContentLater(_body, *layout());
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The add functions below dereference `_state` without a test, so this return has to stay
    // ahead of them.
    if (!_state) {
        if (_loadFailed) {
            auto* retry = new QPushButton(l10n::tr(QStringLiteral("retry")));
            retry->setObjectName(QStringLiteral("clan_banner_retry"));
            retry->setProperty("variant", "text");
            retry->setCursor(Qt::PointingHandCursor);
            connect(retry, &QPushButton::clicked, this,
                    [this] { spawn(load(), this, QStringLiteral("loading the clan banners")); });
            column->addWidget(retry, 0, Qt::AlignCenter);
        } else {
            column->addWidget(new BusyRing(24, 2), 0, Qt::AlignCenter);
        }
        return;
    }
    addHeader(*column);
    // The free choices and the shop are for the owner; the owned banners are shown to everyone,
    // though others cannot tap them.
    if (_state->freeAvailable && _state->isOwner)
        addFreeChoices(*column);
    if (!_state->owned.isEmpty())
        addOwned(*column);
    if (_state->isOwner && !shopList().isEmpty())
        addShop(*column);
}

void ClanBannerPanel::addHeader(QVBoxLayout& column) {
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new PeopleIconBox(PeopleIcon::flag, 18, AppColors::primary()));
    header->addWidget(
        plainLabel(l10n::tr(QStringLiteral("clan_banner_title")), 15, AppColors::onSurface(), QFont::Bold));
    header->addStretch(1);
    header->addWidget(new PeopleIconBox(PeopleIcon::sparkles, 14, AppColors::goldText()));
    QLabel* balance =
        plainLabel(QString::number(_state->balance), 13, AppColors::onSurface(), QFont::ExtraBold);
    balance->setObjectName(QStringLiteral("clan_banner_balance"));
    balance->setWordWrap(false);
    header->addWidget(balance);
    if (_fund) {
        auto* fund = new QPushButton(l10n::tr(QStringLiteral("clan_banner_fund")));
        fund->setObjectName(QStringLiteral("clan_banner_fund"));
        fund->setProperty("variant", "text");
        fund->setCursor(Qt::PointingHandCursor);
        // Goes through the member instead of a captured copy, so the click calls whatever
        // setFund() stored last.
        connect(fund, &QPushButton::clicked, this, [this] { _fund(); });
        header->addWidget(fund);
    }
    column.addLayout(header);
    column.addWidget(
        plainLabel(l10n::tr(QStringLiteral("clan_banner_desc")), 12, AppColors::textSecondary()));

    // The lookup covers two cases: no active banner, and an active id the catalogue does not know.
    // Both end in the placeholder, which has the same height of 72, so the panel does not jump
    // when a banner is flown or taken down.
    if (bannerById(_state->active)) {
        auto* active = new BannerView(*_state->active, true, 1.0, 10);
        active->setObjectName(QStringLiteral("clan_banner_active"));
        active->setFixedHeight(72);
        column.addWidget(active);
    } else {
        QLabel* none =
            plainLabel(l10n::tr(QStringLiteral("clan_banner_none")), 13, AppColors::textSecondary());
        none->setObjectName(QStringLiteral("clan_banner_none"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(72);
        // setStyleSheet() replaces the whole sheet, so the label's existing one is put in front to
        // keep its look.
        none->setStyleSheet(none->styleSheet() + QStringLiteral(" background: %1; border-radius: 10px;")
                                                     .arg(AppColors::cardBackground().name(QColor::HexArgb)));
        column.addWidget(none);
    }
    if (!_state->clanTag) {
        QLabel* needsTag =
            plainLabel(l10n::tr(QStringLiteral("clan_banner_needs_tag")), 12, AppColors::goldText());
        needsTag->setObjectName(QStringLiteral("clan_banner_needs_tag"));
        column.addWidget(needsTag);
    }
}

void ClanBannerPanel::addFreeChoices(QVBoxLayout& column) {
    column.addWidget(sectionTitle(QStringLiteral("clan_banner_free_title")));
    column.addWidget(
        plainLabel(l10n::tr(QStringLiteral("clan_banner_free_desc")), 12, AppColors::textSecondary()));
    WrapLayout* chips = chipRow(column);
    for (const BannerItem& banner : bannerCatalog()) {
        if (banner.tier != BannerTier::plain || _state->owned.contains(banner.id))
            continue;
        // An empty function leaves the chip without an action while a call is running.
        std::function<void()> pick;
        if (!_busy)
            pick = [this, id = banner.id] {
                // A pick is local until claimed: it marks the chip and names the banner on the
                // claim button, and the rebuild shows both.
                _pickedFree = id;
                rebuild();
            };
        auto* chip = new BannerChip(banner, _pickedFree == banner.id, std::move(pick));
        chip->setObjectName(QStringLiteral("clan_free_") + banner.id);
        chips->addWidget(chip);
    }
    // Null while nothing is picked, in which case the button asks for a pick and stays disabled.
    const BannerItem* picked = bannerById(_pickedFree);
    auto* claim =
        new QPushButton(picked ? l10n::trArgs(QStringLiteral("banner_voucher_claim"),
                                              {{QStringLiteral("name"), bannerDisplayName(*picked)}})
                               : l10n::tr(QStringLiteral("banner_voucher_pick")));
    claim->setObjectName(QStringLiteral("clan_banner_claim"));
    claim->setEnabled(picked && !_busy);
    claim->setCursor(Qt::PointingHandCursor);
    connect(claim, &QPushButton::clicked, this,
            [this] { spawn(runClaim(), this, QStringLiteral("claiming the free clan colour")); });
    chips->addWidget(claim);
}

void ClanBannerPanel::addOwned(QVBoxLayout& column) {
    column.addWidget(sectionTitle(QStringLiteral("clan_banner_owned")));
    WrapLayout* chips = chipRow(column);
    // Walks the catalogue instead of the owned ids, so the chips keep the catalogue's order and an
    // owned id it does not know is left out.
    for (const BannerItem& banner : bannerCatalog()) {
        if (!_state->owned.contains(banner.id))
            continue;
        // The active id is optional, so with no banner flying this is false for every chip.
        const bool flying = _state->active == banner.id;
        std::function<void()> tap;
        if (_state->isOwner && !_busy)
            tap = [this, id = banner.id, flying] {
                // Tapping the flying banner takes it down.
                std::optional<QString> next = flying ? std::nullopt : std::optional<QString>(id);
                spawn(runSetActive(std::move(next)), this, QStringLiteral("choosing the clan banner"));
            };
        // Stays null for banners that are not flying, so their chips get no caption.
        QLabel* label = nullptr;
        if (flying) {
            label = plainLabel(l10n::tr(QStringLiteral("clan_banner_flying")), 10, AppColors::primary(),
                               QFont::Bold);
            label->setWordWrap(false);
        }
        auto* chip = new BannerChip(banner, flying, std::move(tap), label);
        chip->setObjectName(QStringLiteral("clan_owned_") + banner.id);
        chips->addWidget(chip);
    }
}

void ClanBannerPanel::addShop(QVBoxLayout& column) {
    column.addWidget(sectionTitle(QStringLiteral("clan_banner_shop")));
    WrapLayout* chips = chipRow(column);
    for (const RewardItem& item : shopList()) {
        const BannerItem* banner = bannerById(item.ref);
        std::function<void()> tap;
        // The item is captured by value because the list from shopList() ends with this loop, long
        // before a tap.
        if (!_busy)
            tap = [this, item] { spawn(buy(item), this, QStringLiteral("buying a clan banner")); };
        auto* chip = new BannerChip(*banner, false, std::move(tap), priceTag(item.priceSparks.value_or(0)));
        chip->setObjectName(QStringLiteral("clan_shop_") + banner->id);
        chips->addWidget(chip);
    }
}

} // namespace belmiq

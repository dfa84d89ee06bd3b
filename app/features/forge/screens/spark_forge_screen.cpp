/*
 * Shows the shop as a loading, failed, empty or shelf page and runs buying and wearing from it. A
 * load or purchase hands a ShopState to showShop, which builds the page through refresh and later
 * updates its parts through refreshPerk, refreshPanel and refreshGrid. These read _shop, _shelf,
 * _selectedId, _busy and the app's shared rewards, and reach widgets through the pointers in
 * _view, which must be cleared when their page goes. Network calls are coroutines: after a wait
 * they check that the screen exists before touching it, and _stateGeneration discards overtaken
 * answers.
 */
#include "features/forge/screens/spark_forge_screen.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/models/user.h"
#include "core/services/profile_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/forge/painters/forge_paint.h"
#include "features/forge/widgets/forge_card.h"
#include "features/forge/widgets/forge_celebration.h"
#include "features/forge/widgets/forge_grid.h"
#include "features/forge/widgets/forge_icons.h"
#include "features/forge/widgets/lightning_strike.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "shared/avatar/avatar_animation.h"
#include "shared/avatar/worn_avatar.h"
#include "shared/hats/hat_bonus.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_room.h"
#include "shared/hats/hat_tints.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

using forge_paint::css;
using forge_paint::faded;
using forge_paint::kGold;

namespace {

constexpr double kPreviewAvatar = 72;
constexpr double kPerkAvatar = 60;
// The label has no parent yet; the layout it is added to gives it one. The colour is written with
// its opacity, so translucent theme colours keep it.
QLabel* forgeText(const QString& text, double size, QFont::Weight weight, const QColor& colour) {
    auto* label = new QLabel(text);
    QFont font = appFont(size);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
    return label;
}

QLabel* forgeIconLabel(ForgeIcon icon, int size, const QColor& colour) {
    auto* label = new QLabel;
    label->setPixmap(forgeIcon(icon, colour, size).pixmap(size, size));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// The colours are fixed into the style sheet when the button is made. The disabled look must be
// spelled out here, as `fill` would otherwise stay in force while a purchase runs.
QPushButton* filledButton(const QString& name, const QString& text, std::optional<ForgeIcon> icon,
                          const QColor& fill, const QColor& ink, int iconSize = 16) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (icon) {
        button->setIcon(forgeIcon(*icon, ink, iconSize));
        button->setIconSize(QSize(iconSize, iconSize));
    }
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 7px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(css(fill), css(ink), css(fill.lighter(112)), css(AppColors::onSurface12()),
                 css(AppColors::onSurface38())));
    return button;
}

// Hides and drops every widget of `layout`: they may be inside their own event handlers.
void emptyLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater acts only when control is back in the event loop. Without hiding, the
            // old widget could show beside its replacement until then.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Widgets in a nested layout belong to the surrounding widget, not to the layout, so
            // dropping the layout alone would leave them behind.
            emptyLayout(inner);
            inner->deleteLater();
        }
        delete item;
    }
}

// A rounded panel in the theme's colours, painted (style sheets do not clip children).
class ForgePanel : public QWidget {
public:
    // A `radius` above half the shorter side rounds the ends fully.
    ForgePanel(std::function<QBrush(const QRectF&)> fill, std::function<QColor()> border, double radius)
        : _fill(std::move(fill))
        , _border(std::move(border))
        , _radius(radius) {
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the one-pixel border on whole pixels and keeps it from being
        // cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(_border(), 1));
        painter.setBrush(_fill(box));
        // The cap turns an oversized radius into round ends: a panel 32 high given 999 uses 15.5,
        // half of its inner height of 31.
        const double radius = std::min({_radius, box.width() / 2, box.height() / 2});
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    // Both are asked again at each paint, so a gradient spans the current size and theme colours
    // are read fresh.
    std::function<QBrush(const QRectF&)> _fill;
    std::function<QColor()> _border;
    double _radius;
};

// The header's title block and balance pill: side by side from 520 wide, stacked below.
class ForgeHeader : public QWidget {
public:
    // The header becomes the parent of both parts and places them by hand in resizeEvent; there is
    // no layout to do it.
    ForgeHeader(QWidget* title, QWidget* pill)
        : _title(title)
        , _pill(pill) {
        title->setParent(this);
        pill->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Must use the same widths and the same gap of 10 as resizeEvent, or the page would reserve a
    // height that doesn't fit what is placed.
    int heightForWidth(int width) const override {
        const int titleHeight = titleHeightFor(titleWidth(width));
        const int pillHeight = _pill->sizeHint().height();
        return stacked(width) ? titleHeight + 10 + pillHeight : std::max(titleHeight, pillHeight);
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize pill = _pill->sizeHint();
        const int titleHeight = titleHeightFor(titleWidth(width()));
        if (stacked(width())) {
            _title->setGeometry(0, 0, width(), titleHeight);
            _pill->setGeometry(0, titleHeight + 10, pill.width(), pill.height());
        } else {
            _title->setGeometry(0, 0, titleWidth(width()), titleHeight);
            _pill->setGeometry(width() - pill.width(), 0, pill.width(), pill.height());
        }
    }

private:
    static bool stacked(int width) { return width < 520; }
    int titleHeightFor(int width) const {
        // A widget that has no height for a width answers with a negative number; its size hint
        // serves then.
        const int height = _title->heightForWidth(width);
        return height > 0 ? height : _title->sizeHint().height();
    }
    int titleWidth(int width) const {
        // Side by side, the title gets what the pill and a gap of 12 leave: at 600 wide with a
        // pill of 150 that is 438. The lower bound of 1 keeps a very wide pill from making the
        // width negative.
        return stacked(width) ? width : std::max(1, width - _pill->sizeHint().width() - 12);
    }

    QWidget* _title;
    QWidget* _pill;
};

// Gives nothing while the rewards aren't loaded or no hat is worn, so callers can pass current()
// on without a check.
std::optional<QString> wornHatOf(const Rewards* rewards) {
    return rewards && rewards->wornHatId ? resolveGlobalHat(Json(rewards->wornHatId->toStdString()))
                                         : std::nullopt;
}

std::optional<QString> wornWeaponOf(const Rewards* rewards) {
    return rewards && rewards->wornWeaponId ? resolveWeapon(Json(rewards->wornWeaponId->toStdString()))
                                            : std::nullopt;
}

QString mediumDate(const QDateTime& time) {
    return l10n::formatDateSkeleton(time.toLocalTime(), QStringLiteral("yMMMd"));
}

// The forge's wear for a caller that may outlive the screen: false once the screen is gone.
QCoro::Task<bool> wearFrom(QPointer<SparkForgeScreen> screen, RewardItem item) {
    // The pointer is tested before wear starts. After the wait only the local result is used, so
    // the screen may disappear in between.
    if (!screen)
        co_return false;
    const bool worn = co_await screen->wear(std::move(item));
    co_return worn;
}

// True for hats and weapons whose id the app's own catalog knows. Other kinds, such as the
// animation perk, and ids newer than the catalog are kept off the shelves.
bool drawable(const RewardItem& item) {
    if (item.kind == u"hat")
        return hatById(item.ref) != nullptr;
    if (item.kind == u"weapon")
        return weaponById(item.ref) != nullptr;
    return false;
}

} // namespace

SparkForgeScreen::SparkForgeScreen(std::function<void()> onGetSparks, QWidget* parent)
    : QWidget(parent)
    , _onGetSparks(std::move(onGetSparks))
    , _stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("spark_forge_screen"));
    // A change to the wallet elsewhere can alter the balance, which is part of the shop's state,
    // so the whole state is loaded again.
    connect(&SparksWalletChanges::instance(), &SparksWalletChanges::changed, this,
            [this] { spawn(load(), this, QStringLiteral("reloading the forge")); });
    RewardsState& rewards = RewardsState::instance();
    // The rewards say what is worn. They can change before the first shop state arrives, when
    // there is nothing to redraw; the balance isn't touched, as it comes from the shop.
    connect(&rewards.rewards(), &ProviderBase::changed, this, [this] {
        if (!_shop)
            return;
        refreshGrid();
        refreshPanel();
        refreshPerk();
    });
    // Asked for after the connection is made, so a change it causes isn't missed.
    rewards.rewards().ensure();
    // The page copies theme colours into style sheets and pictures: a new palette builds it again.
    followPalette(this, [this] { refresh(); });
    // The two loads run side by side and may end in either order; loadProfile redraws only if the
    // shop is already there.
    spawn(load(), this, QStringLiteral("loading the forge"));
    spawn(loadProfile(), this, QStringLiteral("loading the own profile for the forge"));
}

QCoro::Task<> SparkForgeScreen::loadProfile() {
    // Tells after the wait whether the screen still exists. It must be tested before any member is
    // used.
    StillShown shown(this);
    const std::optional<User> me = co_await ProfileService::instance().getMyProfile();
    if (!shown || !me)
        co_return;
    // An empty display name counts as none and falls back to the user name. If the profile doesn't
    // load, the previews use "You".
    _displayName = me->displayName && !me->displayName->isEmpty() ? *me->displayName : me->username;
    _avatarUrl = me->avatarUrl;
    if (_shop) {
        refreshPanel();
        refreshPerk();
    }
}

// Fetches the shop's state and shows it, or the failure page. The `loaded` signal is sent for an
// overtaken answer too, so a listener learns that the load has ended.
QCoro::Task<> SparkForgeScreen::load() {
    StillShown shown(this);
    // Each load takes the next number and its answer counts only while that number is the latest.
    // If load 1 is still waiting when load 2 starts, the answer to 1 is dropped even if it comes
    // last.
    const int generation = ++_stateGeneration;
    std::optional<ShopState> answer = co_await ShopService::load();
    if (!shown)
        co_return;
    if (generation != _stateGeneration) {
        emit loaded();
        co_return;
    }
    if (answer) {
        showShop(std::move(*answer));
    } else {
        // An earlier _shop is kept, but refresh tests _failed first, so the failure page replaces
        // the shelves.
        _failed = true;
        refresh();
    }
    emit loaded();
}

void SparkForgeScreen::showShop(ShopState shop) {
    const bool first = !_shop;
    _shop = std::move(shop);
    _failed = false;
    // There may be a shop without a shelf page, after a failure or an empty shop. The page must be
    // built then, because the parts below would have no widgets to update.
    if (first || !_view.scroll)
        refresh();
    else {
        // Updating in place keeps the page, and with it the scroll position.
        _view.balance->setText(QString::number(_shop->balance));
        refreshPerk();
        refreshPanel();
        refreshGrid();
    }
}

QList<RewardItem> SparkForgeScreen::shelfItems() const {
    QList<RewardItem> items;
    if (!_shop)
        return items;
    // Keeps the shop's order and leaves out what the app has no picture for.
    for (const RewardItem& item :
         _shop->ofKind(_shelf == Shelf::hats ? QStringLiteral("hat") : QStringLiteral("weapon")))
        if (drawable(item))
            items.append(item);
    return items;
}

// An unknown rarity gets the colour of the first entry, so the list must not be empty and "common"
// must stay first.
QColor SparkForgeScreen::rarityColor(const QString& rarity) {
    static const QList<std::pair<QString, QColor>> colours = {
        {QStringLiteral("common"), QColor(0xFF9BA0AA)},
        {QStringLiteral("uncommon"), QColor(0xFF5FA356)},
        {QStringLiteral("rare"), QColor(0xFF4C85FF)},
        {QStringLiteral("legendary"), QColor(0xFFE8B23A)}};
    for (const auto& [name, colour] : colours)
        if (name == rarity)
            return AppColors::statusText(colour);
    return AppColors::statusText(colours.first().second);
}

// The catalog's name comes first; the name sent with the item serves for other kinds and for ids
// the catalog lacks.
QString SparkForgeScreen::nameOf(const RewardItem& item) {
    if (item.kind == u"hat")
        if (const Hat* hat = hatById(item.ref))
            return hatDisplayName(*hat);
    if (item.kind == u"weapon")
        if (const Weapon* weapon = weaponById(item.ref))
            return weaponDisplayName(*weapon);
    return item.name;
}

QString SparkForgeScreen::weaponLine(const RewardItem& item) {
    const Weapon* weapon = weaponById(item.ref);
    if (!weapon)
        return {};
    // The numbers are the ones inBattle gives, not the catalog's raw stats.
    const WeaponStats stats = weapon->stats.inBattle();
    const auto part = [](const char* key, double value) {
        return l10n::tr(QString::fromLatin1(key)) + QLatin1Char(' ') + hatStatNumber(value);
    };
    return QStringList{part("weapon_stat_damage", stats.damage), part("weapon_stat_reach", stats.reach),
                       part("weapon_stat_weight", stats.weight)}
        .join(QStringLiteral(" · "));
}

bool SparkForgeScreen::isWorn(const RewardItem& item) const {
    const Rewards* rewards = RewardsState::instance().current();
    if (!rewards)
        return false;
    // Compares `ref`, the catalog id, because the rewards name worn things by it, while the shop's
    // `owned` holds item ids. With nothing worn the optional is empty and equals no ref.
    if (item.kind == u"hat")
        return rewards->wornHatId == item.ref;
    if (item.kind == u"weapon")
        return rewards->wornWeaponId == item.ref;
    return false;
}

// Builds the page that fits the present state and swaps it in. Everything on the old page is lost,
// including the scroll position, so it is kept for the first showing, a change of page and a new
// palette.
void SparkForgeScreen::refresh() {
    QWidget* page = nullptr;
    if (_failed)
        page = buildCentered(l10n::tr(QStringLiteral("forge_unavailable")), true);
    else if (!_shop) {
        page = new QWidget;
        page->setObjectName(QStringLiteral("forge_loading"));
        auto* column = new QVBoxLayout(page);
        column->addWidget(new BusyRing(28), 0, Qt::AlignCenter);
    } else if (_shop->items.isEmpty())
        page = buildCentered(l10n::tr(QStringLiteral("forge_empty")), false);
    else
        page = buildShopView();
    // buildShopView has set _view.scroll to the page it returns. For any other page the pointers
    // still lead to widgets that are deleted below, so they are cleared; the refresh methods and
    // eventFilter take null as nothing to do.
    if (page != _view.scroll)
        _view = {};
    if (_page) {
        _page->hide();
        _page->deleteLater();
    }
    _page = page;
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
}

// `retry` chooses between two pages: the failure with a button to load again, and the empty shop
// without one.
QWidget* SparkForgeScreen::buildCentered(const QString& text, bool retry) {
    auto* page = new QWidget;
    page->setObjectName(retry ? QStringLiteral("forge_failed") : QStringLiteral("forge_empty"));
    auto* column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(10);
    column->addWidget(forgeIconLabel(ForgeIcon::fire, 40, AppColors::primaryLight()), 0, Qt::AlignHCenter);
    auto* label = forgeText(text, 14, QFont::Normal, AppColors::textSecondary());
    label->setObjectName(QStringLiteral("forge_message"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    if (retry) {
        auto* button = new QPushButton(l10n::tr(QStringLiteral("retry")));
        button->setObjectName(QStringLiteral("forge_retry"));
        button->setProperty("variant", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
        // The failure page stays up while the new load runs, as _failed is cleared only when
        // showShop gets an answer.
        connect(button, &QPushButton::clicked, this,
                [this] { spawn(load(), this, QStringLiteral("loading the forge")); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    return page;
}

// Needs _shop, whose balance it reads. It stores the balance label in _view so that showShop can
// change the number without a new header.
QWidget* SparkForgeScreen::buildHeader() {
    auto* titleBlock = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBlock);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(forgeIconLabel(ForgeIcon::fire, 22, AppColors::goldText()));
    auto* title =
        forgeText(l10n::tr(QStringLiteral("forge_title")), 20, QFont::ExtraBold, AppColors::onSurface());
    title->setObjectName(QStringLiteral("forge_title"));
    titleRow->addWidget(title, 1);
    titleColumn->addLayout(titleRow);
    titleColumn->addWidget(
        forgeText(l10n::tr(QStringLiteral("forge_subtitle")), 12, QFont::Normal, AppColors::textSecondary()));

    auto* pill = new ForgePanel([](const QRectF&) { return QBrush(faded(AppColors::primary(), 0.14)); },
                                [] { return faded(AppColors::primary(), 0.4); }, 999);
    pill->setObjectName(QStringLiteral("forge_balance"));
    auto* pillRow = new QHBoxLayout(pill);
    // The text button brings padding of its own, so the right margin is halved when there is one.
    pillRow->setContentsMargins(12, 6, _onGetSparks ? 6 : 12, 6);
    pillRow->setSpacing(4);
    pillRow->addWidget(forgeIconLabel(ForgeIcon::sparkle, 16, AppColors::primaryLight()));
    _view.balance = forgeText(QString::number(_shop->balance), 14, QFont::ExtraBold, AppColors::onSurface());
    _view.balance->setObjectName(QStringLiteral("forge_balance_value"));
    // forgeText wraps by default; a balance must stay on one line, since the header takes the
    // pill's size from its hint.
    _view.balance->setWordWrap(false);
    pillRow->addWidget(_view.balance);
    if (_onGetSparks) {
        pillRow->addSpacing(4);
        auto* get = new QPushButton(l10n::tr(QStringLiteral("forge_get_sparks")));
        get->setObjectName(QStringLiteral("forge_get_sparks"));
        get->setProperty("variant", QStringLiteral("text"));
        get->setCursor(Qt::PointingHandCursor);
        connect(get, &QPushButton::clicked, this, [this] { _onGetSparks(); });
        pillRow->addWidget(get);
    }
    auto* header = new ForgeHeader(titleBlock, pill);
    header->setObjectName(QStringLiteral("forge_header"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    header->setSizePolicy(policy);
    return header;
}

// Builds the scrolled page with its pinned panel and leaves the changing parts empty. The three
// refresh calls at the end fill them, which needs every pointer in _view to be set by then.
QWidget* SparkForgeScreen::buildShopView() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("spark_forge"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width constant, so content that grows past
    // the window doesn't narrow and reflow itself.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("spark_forge_content"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    // A place held for the perk card. refreshPerk fills it, and it stays empty when the shop
    // offers no perk.
    _view.perkSlot = new QVBoxLayout;
    _view.perkSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_view.perkSlot);

    // The pinned panel floats over the scrolled content, where its stand-in keeps its place, and
    // stays at the top once the content scrolls past it.
    _view.pinnedSpace = new QWidget;
    _view.pinnedSpace->setObjectName(QStringLiteral("forge_pinned_space"));
    column->addWidget(_view.pinnedSpace);
    _view.grid = new ForgeGrid;
    column->addWidget(_view.grid);
    column->addStretch(1);
    scroll->setWidget(content);

    // A child of the viewport rather than of the content, so scrolling doesn't carry it along.
    _view.pinned = new QWidget(scroll->viewport());
    _view.pinned->setObjectName(QStringLiteral("forge_pinned"));
    // The cards pass beneath this panel, so it needs an opaque ground in the page's colour or they
    // would show through its gaps.
    _view.pinned->setAutoFillBackground(true);
    QPalette palette = _view.pinned->palette();
    palette.setColor(QPalette::Window, AppColors::panelBackground());
    _view.pinned->setPalette(palette);
    auto* pinnedColumn = new QVBoxLayout(_view.pinned);
    pinnedColumn->setContentsMargins(0, 8, 0, 8);
    pinnedColumn->setSpacing(12);
    auto* preview = new ForgePanel([](const QRectF&) { return QBrush(AppColors::cardBackground()); },
                                   [] { return AppColors::divider(); }, 14);
    preview->setObjectName(QStringLiteral("forge_preview"));
    _view.previewSlot = new QVBoxLayout(preview);
    _view.previewSlot->setContentsMargins(14, 12, 14, 12);
    pinnedColumn->addWidget(preview);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    const auto chip = [this](Shelf shelf, const char* name, ForgeIcon icon) {
        auto* button = new QPushButton(l10n::tr(QString::fromLatin1(name)));
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(16, 16));
        // The icon is kept as a number because refreshPanel draws it again in another ink whenever
        // the chip's state changes.
        button->setProperty("forgeIcon", int(icon));
        // A click on the chip already chosen would uncheck it. setShelf ends in refreshPanel,
        // which sets the mark again from _shelf.
        connect(button, &QPushButton::clicked, this, [this, shelf] { setShelf(shelf); });
        return button;
    };
    _view.hatsChip = chip(Shelf::hats, "forge_shelf_hats", ForgeIcon::hanger);
    _view.weaponsChip = chip(Shelf::weapons, "forge_shelf_weapons", ForgeIcon::shield);
    chips->addWidget(_view.hatsChip);
    chips->addWidget(_view.weaponsChip);
    chips->addStretch(1);
    pinnedColumn->addLayout(chips);

    const auto placePinned = [this, scroll] {
        if (!_view.pinned || !_view.pinnedSpace)
            return;
        // The 48 is the content's left and right margin of 24 each, so the panel lines up with the
        // cards.
        const int width = scroll->viewport()->width() - 48;
        // A layout without a height for this width answers with a negative number, and the size
        // hint is used instead.
        const int height = _view.pinned->layout()->heightForWidth(width) > 0
                               ? _view.pinned->layout()->heightForWidth(width)
                               : _view.pinned->sizeHint().height();
        // Setting the height lays out the content and can change the scroll range, which calls
        // this again. Setting it only when it differs ends that circle.
        if (_view.pinnedSpace->height() != height)
            _view.pinnedSpace->setFixedHeight(height);
        const int y = std::max(0, _view.pinnedSpace->y() - scroll->verticalScrollBar()->value());
        _view.pinned->setGeometry(24, y, width, height);
        _view.pinned->raise();
    };
    // The pinned panel is the connection's context, so these calls end when it is deleted with its
    // page.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, _view.pinned, placePinned);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, _view.pinned, placePinned);
    // The scroll bar doesn't report a new panel height or window width; eventFilter catches these
    // two cases.
    _view.pinned->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    _view.placePinned = placePinned;
    // Marks this page as the live one: refresh compares against it and showShop then updates in
    // place.
    _view.scroll = scroll;
    refreshPerk();
    refreshPanel();
    refreshGrid();
    return scroll;
}

// Watches the pinned panel for a changed layout and the viewport for a new size, and places the
// panel again. The event itself is passed on, not swallowed.
bool SparkForgeScreen::eventFilter(QObject* watched, QEvent* event) {
    const bool pinned = watched == _view.pinned && event->type() == QEvent::LayoutRequest;
    const bool viewport =
        _view.scroll && watched == _view.scroll->viewport() && event->type() == QEvent::Resize;
    if ((pinned || viewport) && _view.placePinned) {
        // placePinned asks the layout for its height, so the layout is brought up to date first.
        if (pinned)
            _view.pinned->layout()->activate();
        _view.placePinned();
    }
    return QWidget::eventFilter(watched, event);
}

// Builds the animation card anew each time, since its text, price, border, avatar and button all
// depend on state. A null slot means that no shelf page is up; otherwise _shop is set.
void SparkForgeScreen::refreshPerk() {
    if (!_view.perkSlot)
        return;
    emptyLayout(_view.perkSlot);
    // The strike widget has just been dropped with the old card. A stale pointer would be used by
    // buyAnimation if no new card followed.
    _view.perkStrike = nullptr;
    const std::optional<RewardItem> perk = _shop->animatePerk();
    if (!perk)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An end time that has passed counts as not animated, so the card returns to its pitch and
    // first-time button text.
    const bool alive = _shop->avatarAnimatedUntil && *_shop->avatarAnimatedUntil > now;
    const QString price = QString::number(perk->priceSparks.value_or(0));
    auto* card = new ForgePanel(
        [](const QRectF& box) {
            QLinearGradient fill(box.topLeft(), box.topRight());
            fill.setColorAt(0, faded(AppColors::primary(), 0.22));
            fill.setColorAt(1, faded(kGold, 0.10));
            return QBrush(fill);
        },
        [alive] { return faded(kGold, alive ? 0.7 : 0.35); }, 14);
    card->setObjectName(QStringLiteral("forge_animate"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    // The weapon is left out on purpose of the look: this small avatar shows the hat alone.
    const WornLook look{_displayName.value_or(QStringLiteral("You")), _avatarUrl,
                        wornHatOf(RewardsState::instance().current()), std::nullopt};
    // The look is captured by value because the widget paints long after this method has returned.
    _view.perkStrike =
        new LightningStrike(kPerkAvatar, _strikes, [look](QPainter& painter, const QRectF& box) {
            // The hat stays inside the avatar's own box: the avatar shrinks to leave it room.
            const QMargins room = HatRoom::roomFor(look.hatId, true, QMarginsF(), std::nullopt, box.width());
            // `room` is measured for an avatar of the full width, and shrinks with the avatar.
            // With a width of 60 and room of 15 the side is 60 * 60 / 75 = 48; the room becomes
            // 12, and together they fill the 60 again.
            const double side =
                box.width() * box.width() /
                (box.width() + std::max(room.left() + room.right(), room.top() + room.bottom()));
            // Centred sideways and set on the bottom edge, so the room that was gained lies above,
            // where the hat goes.
            const QRectF avatar(box.left() + (box.width() - side) / 2, box.bottom() - side, side, side);
            paintWornAvatar(painter, avatar, look);
        });
    _view.perkStrike->setObjectName(QStringLiteral("forge_animate_avatar"));
    row->addWidget(_view.perkStrike, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addWidget(forgeIconLabel(ForgeIcon::bolt, 18, AppColors::goldText()));
    titleRow->addWidget(forgeText(l10n::tr(QStringLiteral("forge_animate_title")), 15, QFont::ExtraBold,
                                  AppColors::onSurface()),
                        1);
    column->addLayout(titleRow);
    column->addSpacing(3);
    QLabel* status =
        alive ? forgeText(l10n::trArgs(QStringLiteral("forge_animate_until"),
                                       {{QStringLiteral("date"), mediumDate(*_shop->avatarAnimatedUntil)}}),
                          12, QFont::DemiBold, AppColors::goldText())
              : forgeText(l10n::tr(QStringLiteral("forge_animate_pitch")), 12, QFont::Normal,
                          AppColors::textSecondary());
    status->setObjectName(QStringLiteral("forge_animate_status"));
    column->addWidget(status);
    column->addSpacing(2);
    column->addWidget(forgeText(l10n::tr(QStringLiteral("forge_animate_hint")), 11, QFont::Normal,
                                AppColors::textSecondary()));
    column->addSpacing(8);
    auto* buy = filledButton(
        QStringLiteral("forge_animate_buy"),
        l10n::trArgs(alive ? QStringLiteral("forge_animate_more") : QStringLiteral("forge_animate_buy"),
                     {{QStringLiteral("price"), price}}),
        ForgeIcon::bolt, kGold, Qt::black, 18);
    // Disabled during a purchase and for a blocked buyer. setBusy rebuilds this card, which is how
    // the button follows _busy.
    buy->setEnabled(!_busy && !_shop->blocked);
    // The click needs its own copy of the item, as `perk` ends with this method.
    connect(buy, &QPushButton::clicked, this, [this, item = *perk] {
        spawn(buyAnimation(item), this, QStringLiteral("buying the animated avatar"));
    });
    column->addWidget(buy, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    _view.perkSlot->addWidget(card);
}

// Rebuilds the preview row and recolours the two chips from _shelf, _selectedId, _busy and the
// worn items. The chips themselves stay; only the contents of the preview slot are replaced.
void SparkForgeScreen::refreshPanel() {
    if (!_view.previewSlot)
        return;
    emptyLayout(_view.previewSlot);
    const QColor selectedInk = AppColors::onFill(AppColors::primary());
    for (auto [chip, shelf] :
         {std::pair{_view.hatsChip, Shelf::hats}, std::pair{_view.weaponsChip, Shelf::weapons}}) {
        const bool on = shelf == _shelf;
        // Sets the mark from _shelf, so at any time exactly one chip is checked, whatever a click
        // did to it.
        chip->setChecked(on);
        chip->setIcon(forgeIcon(ForgeIcon(chip->property("forgeIcon").toInt()),
                                on ? selectedInk : AppColors::textSecondary(), 16));
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                           " border-radius: 8px; padding: 5px 12px; }"
                                           "QPushButton:hover { border-color: %4; }")
                                .arg(css(on ? AppColors::primary() : AppColors::cardBackground()),
                                     css(on ? selectedInk : AppColors::onSurface()),
                                     css(on ? AppColors::primary() : AppColors::divider()),
                                     css(AppColors::primaryLight())));
    }
    // Only the id is remembered, so the item is looked up in the current state. If a reload no
    // longer lists it, the panel goes back to asking for a choice.
    std::optional<RewardItem> selected;
    for (const RewardItem& item : _shop->items)
        if (item.id == _selectedId)
            selected = item;
    const Rewards* rewards = RewardsState::instance().current();
    // Starts from what the user wears and swaps in the selected item. With a hat selected, the
    // preview shows that hat together with the weapon worn now.
    WornLook look{_displayName.value_or(QStringLiteral("You")), _avatarUrl, wornHatOf(rewards),
                  wornWeaponOf(rewards)};
    if (selected && selected->kind == u"hat")
        look.hatId = selected->ref;
    if (selected && selected->kind == u"weapon")
        look.weaponId = selected->ref;
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* avatarBox = new QWidget;
    // Wider than the avatar of 72, which leaves room at its sides and keeps the text beside it
    // from moving as the look changes.
    avatarBox->setMinimumWidth(124);
    auto* avatarColumn = new QVBoxLayout(avatarBox);
    avatarColumn->setContentsMargins(0, 0, 0, 0);
    auto* avatar = new WornAvatar(kPreviewAvatar, look);
    avatar->setObjectName(QStringLiteral("forge_preview_avatar"));
    avatarColumn->addWidget(avatar, 0, Qt::AlignCenter);
    row->addWidget(avatarBox);
    if (selected) {
        row->addWidget(buildSelectedActions(*selected), 1);
    } else {
        auto* pick = forgeText(l10n::tr(QStringLiteral("forge_pick_something")), 13, QFont::Normal,
                               AppColors::textSecondary());
        pick->setObjectName(QStringLiteral("forge_pick_something"));
        row->addWidget(pick, 1);
    }
    _view.previewSlot->addLayout(row);
}

// Shows the item's name, rarity and bonus, and below them one of three things: a buy button if it
// isn't owned, a note if it is worn, or a button to wear it.
QWidget* SparkForgeScreen::buildSelectedActions(const RewardItem& item) {
    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("forge_selected_actions"));
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* name = forgeText(nameOf(item), 16, QFont::Bold, AppColors::onSurface());
    name->setObjectName(QStringLiteral("forge_preview_name"));
    column->addWidget(name);
    column->addSpacing(2);
    auto* rarity =
        forgeText(rewardRarityLabel(item.rarity).toUpper(), 10, QFont::Bold, rarityColor(item.rarity));
    QFont spaced = rarity->font();
    // The spacing is set on the label's own font, so the size and weight chosen by forgeText
    // remain.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    rarity->setFont(spaced);
    column->addWidget(rarity);
    // A hat without any bonus gets no chips and no gap; a weapon shows its stats as one line of
    // text.
    if (item.kind == u"hat" && !hatStatEntries(hatStatsOf(item.ref)).isEmpty()) {
        column->addSpacing(5);
        auto* bonus = new HatBonusChips(item.ref, 13);
        bonus->setObjectName(QStringLiteral("forge_preview_bonus"));
        bonus->setToolTip(hatBonusText(item.ref).value_or(QString()));
        column->addWidget(bonus, 0, Qt::AlignLeft);
    } else if (item.kind == u"weapon" && weaponById(item.ref)) {
        column->addSpacing(5);
        auto* line = forgeText(weaponLine(item), 11, QFont::Normal, AppColors::textSecondary());
        line->setObjectName(QStringLiteral("forge_preview_bonus"));
        column->addWidget(line);
    }
    column->addSpacing(10);
    // Ownership goes by item id, whereas isWorn goes by catalog id. Something worn but not owned
    // in the shop's eyes still gets the buy button.
    const bool owned = _shop->owned.contains(item.id);
    if (owned && isWorn(item)) {
        auto* wearing = forgeText(l10n::tr(QStringLiteral("forge_wearing")), 13, QFont::DemiBold,
                                  AppColors::primaryLight());
        wearing->setObjectName(QStringLiteral("forge_wearing"));
        column->addWidget(wearing);
    } else if (!owned) {
        auto* buy = filledButton(
            QStringLiteral("forge_buy"),
            l10n::trArgs(QStringLiteral("forge_buy_for"),
                         {{QStringLiteral("price"), QString::number(item.priceSparks.value_or(0))}}),
            ForgeIcon::sparkle, AppColors::primary(), AppColors::onFill(AppColors::primary()));
        // A blocked user can't buy, but may still wear what is owned: the wear button below looks
        // at _busy alone.
        buy->setEnabled(!_busy && !_shop->blocked);
        // The local button named `buy` hides the method, hence `this->buy`. The item is captured
        // by value because the panel may be rebuilt before the click.
        connect(buy, &QPushButton::clicked, this,
                [this, item] { spawn(this->buy(item), this, QStringLiteral("buying in the forge")); });
        column->addWidget(buy, 0, Qt::AlignLeft);
    } else {
        auto* wearButton =
            filledButton(QStringLiteral("forge_wear"), l10n::tr(QStringLiteral("forge_wear")), std::nullopt,
                         AppColors::primary(), AppColors::onFill(AppColors::primary()));
        wearButton->setEnabled(!_busy);
        connect(wearButton, &QPushButton::clicked, this, [this, item] {
            // The result isn't needed here. The panel is drawn again when wear calls
            // setBusy(false) and when the rewards report a change.
            spawn<bool>(wear(item), this, QStringLiteral("wearing from the forge"), [](bool) {});
        });
        column->addWidget(wearButton, 0, Qt::AlignLeft);
    }
    return actions;
}

// Makes new cards for the whole shelf, each with its name, colour and owned, worn and selected
// marks worked out now. Call it when any of these may have changed for several items.
void SparkForgeScreen::refreshGrid() {
    if (!_view.grid)
        return;
    QList<ForgeCard*> cards;
    for (const RewardItem& item : shelfItems()) {
        ForgeCard::Look look{nameOf(item), rarityColor(item.rarity), _shop->owned.contains(item.id),
                             isWorn(item), item.id == _selectedId};
        cards.append(new ForgeCard(item, look, [this, id = item.id] { select(id); }));
    }
    _view.grid->setCards(cards);
}

// Changes the marks on the existing cards and the panel. The grid must not be rebuilt here:
// `itemId` refers to the copy inside the clicked card's callback.
void SparkForgeScreen::select(const QString& itemId) {
    _selectedId = itemId;
    for (ForgeCard* card : _view.grid->cards())
        card->setSelected(card->item().id == itemId);
    refreshPanel();
}

void SparkForgeScreen::setShelf(Shelf shelf) {
    _shelf = shelf;
    // The selected item belongs to the shelf being left, so keeping it would show a preview with
    // no marked card below it.
    _selectedId.reset();
    refreshPanel();
    refreshGrid();
}

// The buttons read _busy when they are built, so the panel and the perk card are made again. The
// cards don't depend on it.
void SparkForgeScreen::setBusy(bool busy) {
    _busy = busy;
    if (!_shop)
        return;
    refreshPanel();
    refreshPerk();
}

// Runs one purchase from the question to the result. `texts` lets a caller replace the question's
// wording and, through onBought, the celebration. The item is taken by value since the button that
// started this is deleted when the panel is rebuilt.
QCoro::Task<> SparkForgeScreen::buy(RewardItem item, BuyTexts texts) {
    if (!_shop || _busy)
        co_return;
    StillShown shown(this);
    const qint64 price = item.priceSparks.value_or(0);
    const qint64 balance = _shop->balance;
    // Checked against the balance on screen, so a purchase that can't succeed asks no question and
    // sends nothing. The server can still answer with notEnoughSparks if that balance is out of
    // date.
    if (balance < price) {
        co_await notEnough(price - balance);
        co_return;
    }
    ConfirmQuestion question;
    question.name = QStringLiteral("forge");
    question.title = texts.title.value_or(
        l10n::trArgs(QStringLiteral("forge_confirm_title"), {{QStringLiteral("name"), nameOf(item)}}));
    question.text = texts.body.value_or(l10n::trArgs(
        QStringLiteral("forge_confirm_body"), {{QStringLiteral("price"), QString::number(price)},
                                               {QStringLiteral("balance"), QString::number(balance)},
                                               {QStringLiteral("left"), QString::number(balance - price)}}));
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText =
        l10n::trArgs(QStringLiteral("forge_buy_for"), {{QStringLiteral("price"), QString::number(price)}});
    const bool yes = co_await ConfirmDialog::ask(this, question);
    // The user may have closed the forge while the question was open, so both the answer and the
    // screen are checked.
    if (!yes || !shown)
        co_return;
    // Disables the buttons before the request goes out, so a second click can't start another
    // purchase while this one waits.
    setBusy(true);
    // Asked for only after the user agreed. After a failure with unknown outcome this returns the
    // same id as last time.
    const QString requestId = _requestIds.idFor(item.id);
    BuyResult result = co_await ShopService::buy(item.id, requestId);
    if (!shown)
        co_return;
    setBusy(false);
    if (const auto* state = std::get_if<ShopState>(&result)) {
        _requestIds.settle(item.id);
        // A load that started before the purchase may still be under way with the old balance.
        // Raising the number makes load drop its answer instead of undoing this state.
        ++_stateGeneration;
        showShop(*state);
        emit bought(item);
        // The new state is already on screen when the callback runs, so it can work with the
        // rebuilt perk card.
        if (texts.onBought) {
            texts.onBought(*state);
            co_return;
        }
        RewardsState::instance().refreshHatSurfaces();
        co_await celebrate(item);
        co_return;
    }
    const BuyError error = std::get<BuyError>(result);
    // `failed` leaves open whether the purchase went through, so its id is kept for the next try.
    // The other errors are clear answers and end the purchase.
    if (error != BuyError::failed)
        _requestIds.settle(item.id);
    switch (error) {
    case BuyError::notEnoughSparks: {
        // The balance on screen was too high, so it is loaded again before the shortfall is worked
        // out: a price of 500 with 420 left gives 80. If the reload fails, 0 is shown.
        co_await load();
        if (!shown)
            co_return;
        co_await notEnough(_shop && !_failed ? price - _shop->balance : 0);
        break;
    }
    case BuyError::alreadyOwned:
        // The reload is the whole answer here: the item comes back as owned and its buy button
        // gives way.
        co_await load();
        break;
    case BuyError::notForSale:
        // Loaded first, so the item's new state is on the shelf when the notice appears.
        co_await load();
        if (shown)
            showTransientNotice(l10n::tr(QStringLiteral("forge_not_for_sale")));
        break;
    case BuyError::blocked:
        showTransientNotice(l10n::tr(QStringLiteral("forge_blocked")));
        break;
    case BuyError::failed:
        showTransientNotice(l10n::tr(QStringLiteral("forge_failed")));
        break;
    }
}

// Tells how many sparks are missing and, if the screen was given a way to get some, offers to go
// there. Without onGetSparks no confirm text is set and the answer leads nowhere.
QCoro::Task<> SparkForgeScreen::notEnough(qint64 missing) {
    StillShown shown(this);
    ConfirmQuestion question;
    question.name = QStringLiteral("forge_not_enough");
    question.title = l10n::tr(QStringLiteral("forge_not_enough_title"));
    question.text = l10n::trArgs(QStringLiteral("forge_not_enough_body"),
                                 {{QStringLiteral("missing"), QString::number(missing)}});
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    if (_onGetSparks)
        question.confirmText = l10n::tr(QStringLiteral("forge_get_sparks"));
    const bool yes = co_await ConfirmDialog::ask(this, question);
    if (yes && shown && _onGetSparks)
        _onGetSparks();
}

// Puts the item on through the shared rewards and tells whether that worked. It serves the panel's
// button as well as the celebration, and turns down kinds that can't be worn before anything is
// marked busy.
QCoro::Task<bool> SparkForgeScreen::wear(RewardItem item) {
    if (item.kind != u"hat" && item.kind != u"weapon")
        co_return false;
    StillShown shown(this);
    setBusy(true);
    // The two kinds have separate calls that take the catalog id, not the shop's item id.
    QCoro::Task<bool> wearing = item.kind == u"hat" ? RewardsState::instance().wear(item.ref)
                                                    : RewardsState::instance().wearWeapon(item.ref);
    const bool worn = co_await wearing;
    // The result is a local value, so it can be returned even if the screen has gone; only the
    // busy mark needs the screen.
    if (shown)
        setBusy(false);
    co_return worn;
}

// Gathers the bought item, the wearer's present look and the hooks that let the celebration act,
// then waits until it ends. The look is a copy from before the new item is put on.
QCoro::Task<> SparkForgeScreen::celebrate(RewardItem item) {
    const Rewards* rewards = RewardsState::instance().current();
    ForgeCelebrationItem bought{item.kind,
                                item.ref,
                                nameOf(item),
                                rewardRarityLabel(item.rarity),
                                rarityColor(item.rarity),
                                item.rarity == u"legendary"};
    ForgeCelebrationWearer wearer{_displayName.value_or(QStringLiteral("You")), _avatarUrl,
                                  wornHatOf(rewards), wornWeaponOf(rewards)};
    ForgeCelebration::Hooks hooks;
    // The hooks may be called after the screen is deleted, so they hold a guarded pointer instead
    // of `this`.
    QPointer<SparkForgeScreen> self(this);
    // For other kinds the hook stays unset, as there is nothing to put on.
    if (item.kind == u"hat" || item.kind == u"weapon")
        hooks.onWear = [self, item] { return wearFrom(self, item); };
    hooks.worn = isWorn(item);
    hooks.play = [self](SoundType sound) {
        // A sound runs as a task owned by the screen, so none is started once the screen is gone.
        if (self)
            spawn(SoundNotificationService::instance().play(sound), self,
                  QStringLiteral("playing the forge"));
    };
    hooks.stop = [] { SoundNotificationService::instance().stop(); };
    co_await showForgeCelebration(this, bought, wearer, std::move(hooks));
}

// Buys the perk through buy with its own texts and ending. The dates in the question are worked
// out here; the notice afterwards uses the end date from the answered state.
QCoro::Task<> SparkForgeScreen::buyAnimation(RewardItem perk) {
    if (!_shop)
        co_return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Time still left is kept: the new period starts at the current end if that lies ahead, and
    // now otherwise.
    const QDateTime from =
        _shop->avatarAnimatedUntil && *_shop->avatarAnimatedUntil > now ? *_shop->avatarAnimatedUntil : now;
    // The number of seconds equals 30 days. With an end on 10 March, a purchase on 1 March runs
    // until 9 April.
    const QDateTime until = from.addSecs(2592000);
    const qint64 price = perk.priceSparks.value_or(0);
    BuyTexts texts;
    texts.title = l10n::tr(QStringLiteral("forge_animate_confirm_title"));
    texts.body = l10n::trArgs(QStringLiteral("forge_animate_confirm_body"),
                              {{QStringLiteral("price"), QString::number(price)},
                               {QStringLiteral("date"), mediumDate(until)},
                               {QStringLiteral("balance"), QString::number(_shop->balance)},
                               {QStringLiteral("left"), QString::number(_shop->balance - price)}});
    QPointer<SparkForgeScreen> self(this);
    texts.onBought = [self](const ShopState& state) {
        // buy calls this only after a success, but the callback may not count on the screen by
        // itself, so it checks its guarded pointer.
        if (!self)
            return;
        if (const std::optional<QString> me = TokenManager::instance().currentUserId())
            rememberAvatarAnimationUntil(*me, state.avatarAnimatedUntil);
        // showShop has just built a new perk card with the old count, so the raised count reaches
        // that card as a change. The count lives in the screen because the cards are replaced so
        // often.
        ++self->_strikes;
        if (self->_view.perkStrike)
            self->_view.perkStrike->setTrigger(self->_strikes);
        showTransientNotice(
            l10n::trArgs(QStringLiteral("forge_animate_done"),
                         {{QStringLiteral("date"),
                           state.avatarAnimatedUntil ? mediumDate(*state.avatarAnimatedUntil) : QString()}}));
    };
    co_await buy(perk, std::move(texts));
}

} // namespace belmiq

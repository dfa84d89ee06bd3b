/*
 * Builds the cosmetics page from the shared rewards state and sends the user's changes back to
 * that state. The content is thrown away and built afresh when the rewards change outside a load,
 * when the palette changes and when the own profile arrives. Clicks start coroutines; those that
 * change what is worn or who may see the collection pass through runChange, which lets one run at
 * a time and disables the registered controls meanwhile. Since a rebuild can happen during such a
 * change, it registers the new controls and applies the busy state to them again. Coroutines that
 * touch the page after waiting first check that it still exists.
 */
#include "features/rewards/screens/rewards_screen.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/user.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/rewards/widgets/feedback_dialog.h"
#include "features/rewards/widgets/reward_card.h"
#include "features/rewards/widgets/reward_paint.h"
#include "shared/avatar/worn_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_picker.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/gamified_card.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr double kWornAvatar = 60;

// HexArgb writes alpha first, a form that Qt style sheets read, so translucent colours keep their
// transparency. Red at alpha 128 becomes #80ff0000.
QString rewardsCss(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

// The label comes back without a parent; adding it to a layout is what gives it an owner. Word
// wrap is on, so long translations grow downwards instead of widening the page.
QLabel* rewardsText(const QString& text, int size, const QColor& colour, bool bold = false) {
    auto* label = new QLabel(text);
    QFont font = appFont(size);
    if (bold)
        font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(rewardsCss(colour)));
    return label;
}

QLabel* rewardsSectionTitle(const QString& key) {
    auto* title = rewardsText(l10n::tr(key), 15, AppColors::onSurface(), true);
    // The object name is the translation key, not the translated text, so it stays the same in
    // every language.
    title->setObjectName(key);
    return title;
}

// A whole-row button painted by its owner.
class ForgeDoor : public QWidget {
public:
    explicit ForgeDoor(std::function<void()> onTap)
        : _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("rewards_open_forge"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(new PaintedBox(QSize(22, 22), [](QPainter& painter, const QRectF& box) {
            // A flame: two overlapping drops in the gold text colour.
            QPainterPath flame;
            // The outline starts and ends at this point, one unit above the bottom edge. In a box
            // from 0 to 22 it is (11, 21), the tip lies at (10, 2) and the right bulge reaches
            // (19, 16). The offsets are fixed units, so they fit the 22 by 22 box and do not scale
            // with another size.
            const QPointF b(box.center().x(), box.bottom() - 1);
            flame.moveTo(b);
            flame.cubicTo(b + QPointF(-9, 0), b + QPointF(-9, -10), b + QPointF(-1, -19));
            flame.cubicTo(b + QPointF(0, -12), b + QPointF(9, -10), b + QPointF(8, -5));
            flame.cubicTo(b + QPointF(8, -1), b + QPointF(4, 0), b);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::goldText());
            painter.drawPath(flame);
        }));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            rewardsText(l10n::tr(QStringLiteral("forge_title")), 14, AppColors::onSurface(), true));
        texts->addWidget(
            rewardsText(l10n::tr(QStringLiteral("forge_door_hint")), 12, AppColors::textSecondary()));
        row->addLayout(texts, 1);
        // The direction is read once and copied into the painter, so the chevron keeps it until
        // the door is built again.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        row->addWidget(new PaintedBox(QSize(20, 20), [rtl](QPainter& painter, const QRectF& box) {
            paintChevron(painter, box, AppColors::textSecondary(), rtl);
        }));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fill and border share one colour and differ only in alpha, 7 percent against 45, which
        // lets the page background show through.
        QColor fill = QColor::fromRgba(0xFFE8C98A);
        QColor border = fill;
        fill.setAlphaF(0.07);
        border.setAlphaF(0.45);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // A pen one unit wide is centred on its path. Moving the path in by half a unit keeps the
        // whole stroke inside the widget: at a width of 300 it runs from 0.5 to 299.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    // Accepting the press makes the row receive the matching release, even if the pointer has
    // moved off it. The QWidget default would hand the press on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the row cancels the tap, as with an ordinary button, and other mouse
        // buttons do nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The list that shownWeapons filters by when the user is not in the marble kingdom. It is built on
// the first call and shared afterwards.
const QStringList& everydayWeapons() {
    static const QStringList weapons{"flail", "katana", "trident", "crystal_staff"};
    return weapons;
}

} // namespace

RewardsScreen::RewardsScreen(std::function<void()> openForge, QWidget* parent)
    : QWidget(parent)
    , _openForge(std::move(openForge)) {
    setObjectName(QStringLiteral("rewards_screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The screen paints the page itself, whatever the palette of its host.
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // A plain QWidget subclass does not draw a style sheet background without this attribute, and
    // the page colour set in the palette callback below would not appear.
    setAttribute(Qt::WA_StyledBackground);
    column->addWidget(_scroll);
    Provider<std::optional<Rewards>>& rewards = RewardsState::instance().rewards();
    connect(&rewards, &ProviderBase::changed, this, [this] {
        // Changes signalled while a load is running are skipped, so a page that is already built
        // stays up during a reload and is replaced once by the result.
        if (!RewardsState::instance().rewards().isLoading())
            rebuild();
    });
    // The signal is connected before this call, so a change reported during it is already heard.
    rewards.ensure();
    // The page copies theme colours into style sheets: a new palette builds it again.
    followPalette(this, [this] {
        setStyleSheet(
            QStringLiteral("#rewards_screen { background: %1; }").arg(rewardsCss(AppColors::background())));
        rebuild();
    });
    // The profile loads separately from the rewards. Until it arrives, the worn card uses a
    // fallback name and no picture.
    spawn(loadProfile(), this, QStringLiteral("loading the own profile"));
}

QCoro::Task<> RewardsScreen::loadProfile() {
    // Created before the wait, because the page can be closed while the profile loads; no member
    // may be touched afterwards until this has been checked.
    StillShown shown(this);
    const std::optional<User> me = co_await ProfileService::instance().getMyProfile();
    if (!shown || !me)
        co_return;
    // A display name that is missing or only blanks gives way to the username: "  " shows the
    // username, while " Ann " is kept with its blanks.
    _displayName = me->displayName && !me->displayName->trimmed().isEmpty() ? me->displayName : me->username;
    _avatarUrl = me->avatarUrl;
    _username = me->username;
    rebuild();
}

// Replaces the whole content with one of three states: a loading ring, the empty message or the
// full page. It runs without suspending, so the pointer to the current rewards is used only within
// this call.
void RewardsScreen::rebuild() {
    // The position is noted before the old content goes, so that a change far down the page does
    // not throw the user back to the top. The first build has no widget yet and starts at 0.
    const int scrolled = _scroll->widget() ? _scroll->verticalScrollBar()->value() : 0;
    Provider<std::optional<Rewards>>& provider = RewardsState::instance().rewards();
    const Rewards* rewards = RewardsState::instance().current();
    QWidget* content = nullptr;
    // Must come before the content is built, because buildContent and buildWornCard add their new
    // controls to this list.
    _busyControls.clear();
    // The ring is only for a first load with nothing to show. During a reload the earlier value
    // still counts, and the page is built from it.
    if (!provider.hasValue() && provider.isLoading()) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("rewards_loading"));
        auto* centre = new QVBoxLayout(content);
        centre->addWidget(new BusyRing(32), 0, Qt::AlignCenter);
    } else if (!rewards || rewards->items.isEmpty()) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("rewards_empty"));
        auto* centre = new QVBoxLayout(content);
        centre->addStretch();
        centre->addWidget(new PaintedBox(QSize(64, 64),
                                         [](QPainter& painter, const QRectF& box) {
                                             paintTrophyIcon(painter, box, AppColors::textSecondary());
                                         }),
                          0, Qt::AlignHCenter);
        auto* message =
            rewardsText(l10n::tr(QStringLiteral("rewards_empty")), 14, AppColors::textSecondary());
        message->setAlignment(Qt::AlignCenter);
        centre->addWidget(message);
        centre->addStretch();
    } else {
        content = buildContent(*rewards);
    }
    // takeWidget gives ownership back to the caller, so the old content has to be deleted here. On
    // the first build it returns null, and deleting null does nothing.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrolled);
    // Freshly made controls start out enabled. If a change is still running, this disables them
    // again.
    setBusy(_busy);
}

QWidget* RewardsScreen::buildContent(const Rewards& rewards) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("rewards_content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(14);

    // Header: what this is, how much is new and how much is collected.
    const bool marble = rewards.inMarbleKingdom();
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->addWidget(
        rewardsText(l10n::tr(QStringLiteral("rewards_subtitle")), 13, AppColors::textSecondary()), 1);
    if (rewards.unseenCount > 0) {
        QLabel* pill = questPill(l10n::tr(QStringLiteral("rewards_new_badge")) + u' ' +
                                 QString::number(rewards.unseenCount));
        pill->setObjectName(QStringLiteral("rewards_new_badge"));
        subtitleRow->addWidget(pill, 0, Qt::AlignTop);
    }
    column->addLayout(subtitleRow);
    // Hats count for everyone, weapons only in the marble kingdom, and the collected number below
    // follows the same rule so that the two can be compared. With 10 hats and 4 weapons in the
    // catalogue, an owner of 3 hats and 2 weapons has 5 of 14 inside the kingdom and 3 of 10
    // outside it.
    qsizetype total = 0;
    for (const RewardItem& item : rewards.items)
        total += item.kind == u"hat" || (marble && item.kind == u"weapon") ? 1 : 0;
    const qsizetype collected =
        rewards.ownedHatRefs().size() + (marble ? rewards.ownedWeaponRefs().size() : 0);
    QFont semi = appFont(13);
    semi.setWeight(QFont::DemiBold);
    auto* count = rewardsText(l10n::trArgs(QStringLiteral("rewards_collected"),
                                           {{QStringLiteral("n"), QString::number(collected)},
                                            {QStringLiteral("total"), QString::number(total)}}),
                              13, AppColors::primaryLight());
    count->setObjectName(QStringLiteral("rewards_collected"));
    count->setFont(semi);
    column->addWidget(count);

    column->addWidget(buildWornCard(rewards));
    // Without a callback there is nowhere to go, so the door is left out altogether.
    if (_openForge)
        column->addWidget(buildForgeDoor());

    // Your items: owned hats, then the shown weapons.
    const QStringList hats = rewards.ownedHatRefs();
    const QStringList weapons = shownWeapons(rewards);
    if (!hats.isEmpty() || !weapons.isEmpty()) {
        column->addWidget(rewardsSectionTitle(QStringLiteral("rewards_owned_section")));
        const QHash<QString, QString> weaponReasons = ownedReasons(rewards, true);
        QList<QWidget*> weaponCards;
        for (const QString& ref : weapons) {
            // Dereferenced below without a check: shownWeapons passes on only refs that the
            // catalogue knows.
            const Weapon* weapon = weaponById(ref);
            // If no weapon is worn the optional is empty and equals no ref, so every card is built
            // as not worn.
            const bool worn = rewards.wornWeaponId == ref;
            const auto reason = weaponReasons.constFind(ref);
            auto* card = new WeaponCard(
                *weapon, worn,
                reason == weaponReasons.cend() ? std::nullopt : std::optional<QString>(*reason),
                [this, worn, ref] {
                    // Tapping the worn weapon takes it off by sending none; tapping another one
                    // sends its ref. The worn flag is the one from the time of building, and a
                    // rebuild gives the cards new flags.
                    spawn(selectWeapon(worn ? std::nullopt : std::optional<QString>(ref)), this,
                          QStringLiteral("wearing a weapon"));
                });
            weaponCards.append(card);
        }
        HatSelectGrid::Options options;
        options.hatIds = hats;
        options.selected = RewardsState::instance().wornHat();
        options.onSelect = [this](std::optional<QString> hat) {
            spawn(selectHat(std::move(hat)), this, QStringLiteral("wearing a hat"));
        };
        options.tileSize = 94;
        options.notes = ownedReasons(rewards);
        // The weapon cards are handed over as ready-made widgets, which puts hats and weapons into
        // a single grid.
        options.extra = weaponCards;
        auto* grid = new HatSelectGrid(std::move(options));
        grid->setObjectName(QStringLiteral("reward_collection_grid"));
        column->addWidget(grid);
    }

    const QList<Quest> quests = buildQuests(rewards);
    if (!quests.isEmpty())
        column->addWidget(
            new QuestSection(quests, [this](const QString& trigger) { return actionFor(trigger); }));

    const QList<RewardItem> locked = lockedHats(rewards);
    if (!locked.isEmpty()) {
        column->addWidget(rewardsSectionTitle(QStringLiteral("rewards_locked_section")));
        QList<QWidget*> cards;
        for (const RewardItem& item : locked) {
            // As with the weapons, the pointer is used unchecked because lockedHats keeps only
            // hats found in the catalogue.
            const Hat* hat = hatById(item.ref);
            cards.append(new LockedRewardCard(item.ref, hatDisplayName(*hat), item.rarity,
                                              rewardLockedHow(item.ref, item.priceSparks)));
        }
        HatSelectGrid::Options options;
        options.tileSize = 94;
        options.aspect = 0.86;
        options.extra = cards;
        auto* grid = new HatSelectGrid(std::move(options));
        grid->setObjectName(QStringLiteral("rewards_locked_grid"));
        column->addWidget(grid);
    }

    auto* visibility = new QCheckBox(l10n::tr(QStringLiteral("reward_collection_public")));
    visibility->setObjectName(QStringLiteral("reward_collection_public"));
    visibility->setChecked(rewards.collectionPublic);
    visibility->setCursor(Qt::PointingHandCursor);
    visibility->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; }").arg(rewardsCss(AppColors::onSurface())));
    // The clicked signal comes from the user's action and not from setChecked, so putting the box
    // back does not start this handler again. If the stored value is true, a click arrives as
    // false, the box returns to true and false is sent as the request.
    connect(visibility, &QCheckBox::clicked, this, [this, visibility](bool on) {
        // The box only ever shows the stored value: the reload after a change sets it.
        visibility->setChecked(!on);
        spawn(setCollectionPublic(on), this, QStringLiteral("changing the collection's visibility"));
    });
    column->addWidget(visibility);
    auto* hint = rewardsText(l10n::tr(QStringLiteral("reward_collection_public_hint")), 12,
                             AppColors::textSecondary());
    hint->setContentsMargins(26, 0, 0, 0);
    column->addWidget(hint);
    // Registered so that the box cannot be clicked while a change is running.
    _busyControls << visibility;
    // Takes up the spare height, so a short page stays at the top instead of spreading out.
    column->addStretch();
    return content;
}

// Shows the worn hat with the reason it was earned, or a bare state. A worn ref that the catalogue
// does not know is treated as no hat throughout: on the avatar, in the texts and for the button.
QWidget* RewardsScreen::buildWornCard(const Rewards& rewards) {
    const std::optional<QString> hatRef = RewardsState::instance().wornHat();
    const Hat* hat = hatById(hatRef);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The weapon goes in as JSON because resolveWeapon takes it in that form: a string for a worn
    // weapon, a null value for none.
    auto* avatar = new WornAvatar(
        kWornAvatar,
        {_displayName.value_or(QStringLiteral("User")), _avatarUrl, hat ? hatRef : std::nullopt,
         resolveWeapon(rewards.wornWeaponId ? Json(rewards.wornWeaponId->toStdString()) : Json())});
    avatar->setObjectName(QStringLiteral("rewards_worn_avatar"));
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    if (!hat) {
        auto* bare = rewardsText(l10n::tr(QStringLiteral("rewards_bare")), 16, AppColors::onSurface(), true);
        bare->setObjectName(QStringLiteral("rewards_bare"));
        middle->addWidget(bare);
        middle->addWidget(
            rewardsText(l10n::tr(QStringLiteral("rewards_bare_hint")), 12, AppColors::textSecondary()));
    } else {
        const RewardGrant* grant = nullptr;
        // Looks for the grant behind the worn hat, since source and note are stored there and not
        // with the catalogue entry. The first match is used. The kind is compared as well as the
        // ref, so a weapon with the same ref is not mistaken for the hat.
        for (const RewardGrant& owned : rewards.owned)
            if (owned.kind == u"hat" && owned.ref == *hatRef) {
                grant = &owned;
                break;
            }
        middle->addWidget(
            rewardsText(l10n::tr(QStringLiteral("rewards_wearing")), 12, AppColors::textSecondary()));
        auto* name = rewardsText(hatDisplayName(*hat), 17, AppColors::onSurface(), true);
        name->setObjectName(QStringLiteral("rewards_worn_name"));
        middle->addWidget(name);
        const QString rarity = hatRarityName(hat->rarity);
        QLabel* rarityLabel =
            rewardsText(rewardRarityLabel(rarity).toUpper(), 10, rewardRarityColor(rarity), true);
        middle->addWidget(rarityLabel);
        // A worn hat may have no matching grant in the list; the story is then asked for without
        // source or note, so the card still has a reason to show.
        const RewardStory story = grant ? rewardStoryForOwner(grant->source, grant->note, grant->itemId)
                                        : rewardStoryForOwner(std::nullopt, std::nullopt);
        auto* reason = rewardsText(story.reason, 12, AppColors::textSecondary());
        reason->setObjectName(QStringLiteral("rewards_worn_reason"));
        middle->addWidget(reason);
        if (story.note) {
            auto* note = rewardsText(*story.note, 12, AppColors::onSurface70());
            // Starts from the label's own font, so that the size set by rewardsText is kept and
            // only the slant changes.
            QFont italic = note->font();
            italic.setItalic(true);
            note->setFont(italic);
            middle->addWidget(note);
        }
    }
    row->addLayout(middle, 1);
    if (hat) {
        auto* takeOff = new QPushButton(l10n::tr(QStringLiteral("rewards_take_off")));
        takeOff->setObjectName(QStringLiteral("rewards_take_off"));
        takeOff->setFlat(true);
        takeOff->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 10px; }"
                           "QPushButton:disabled { color: %2; }")
                .arg(rewardsCss(AppColors::primaryLight()), rewardsCss(AppColors::onSurface38())));
        takeOff->setCursor(Qt::PointingHandCursor);
        connect(takeOff, &QPushButton::clicked, this,
                [this] { spawn(selectHat(std::nullopt), this, QStringLiteral("taking the hat off")); });
        row->addWidget(takeOff, 0, Qt::AlignVCenter);
        // Every rebuild makes a new button, so it is registered each time; the list was emptied
        // just before.
        _busyControls << takeOff;
    }
    auto* card = new GamifiedCard(inner, QMargins(18, 16, 18, 16), QMargins(2, 2, 2, 6));
    card->setObjectName(QStringLiteral("rewards_worn_card"));
    return card;
}

// The door reads the callback through the screen at the moment of the tap instead of holding its
// own copy.
QWidget* RewardsScreen::buildForgeDoor() {
    return new ForgeDoor([this] {
        if (_openForge)
            _openForge();
    });
}

// Stores the state as well as applying it, because rebuild needs it for controls that do not exist
// yet. Entries whose widget has been deleted read as null and are skipped.
void RewardsScreen::setBusy(bool busy) {
    _busy = busy;
    for (const QPointer<QWidget>& control : _busyControls)
        if (control)
            control->setEnabled(!busy);
}

// The gate for changes to the stored state. Nothing suspends between the test and setBusy(true),
// so of two quick clicks on the UI thread only the first gets through. The second ends at once and
// is not queued.
QCoro::Task<> RewardsScreen::runChange(std::function<QCoro::Task<bool>()> change) {
    if (_busy)
        co_return;
    StillShown shown(this);
    setBusy(true);
    // The success flag is not used here. What the page shows comes from the shared state, whose
    // change signal leads to a rebuild.
    co_await change();
    // The page may have been destroyed during the wait, and in that case its members must not be
    // touched.
    if (shown)
        setBusy(false);
}

QCoro::Task<> RewardsScreen::selectHat(std::optional<QString> hatRef) {
    // The ref is copied into the function, and runChange keeps that function in its own frame
    // until the change has finished. None takes the hat off.
    std::function<QCoro::Task<bool>()> change = [hatRef] { return RewardsState::instance().wear(hatRef); };
    co_await runChange(std::move(change));
}

QCoro::Task<> RewardsScreen::selectWeapon(std::optional<QString> weaponRef) {
    // Same pattern as for hats: none puts the weapon away.
    std::function<QCoro::Task<bool>()> change = [weaponRef] {
        return RewardsState::instance().wearWeapon(weaponRef);
    };
    co_await runChange(std::move(change));
}

QCoro::Task<> RewardsScreen::setCollectionPublic(bool isPublic) {
    std::function<QCoro::Task<bool>()> change = [isPublic] {
        return RewardsState::instance().setCollectionPublic(isPublic);
    };
    co_await runChange(std::move(change));
}

// Does not go through runChange, so an open dialog neither blocks changes of hat or weapon nor is
// blocked by them.
QCoro::Task<> RewardsScreen::openFeedback() {
    StillShown shown(this);
    const bool sent = co_await showFeedbackDialog(this);
    // Feedback can earn a reward, so the rewards are fetched again, but only if something was sent
    // and the page is still there.
    if (shown && sent)
        RewardsState::instance().reload();
}

// The username is percent-encoded so that characters with a meaning in a URL cannot cut the
// parameter short: "jo ann&co" becomes "jo%20ann%26co". The characters given as the second
// argument stay as they are.
QString RewardsScreen::inviteLink(const QString& username) {
    return appBaseUrl() + QStringLiteral("/?ref=") +
           QString::fromLatin1(QUrl::toPercentEncoding(username, "!*'()"));
}

QCoro::Task<> RewardsScreen::copyInviteLink() {
    // The username comes with the profile. Before that nothing is copied and no notice appears.
    if (!_username || _username->isEmpty())
        co_return;
    QGuiApplication::clipboard()->setText(inviteLink(*_username));
    showTransientNotice(l10n::tr(QStringLiteral("reward_invite_copied")));
}

// Maps a quest's trigger to what its button does. Any trigger other than these two gets an empty
// action.
QuestAction RewardsScreen::actionFor(const QString& trigger) {
    if (trigger == u"referral")
        return [this] { spawn(copyInviteLink(), this, QStringLiteral("copying the invite link")); };
    if (trigger == u"feedback")
        return [this] { spawn(openFeedback(), this, QStringLiteral("sending feedback")); };
    return {};
}

QHash<QString, QString> RewardsScreen::ownedReasons(const Rewards& rewards, bool weapons) {
    QHash<QString, QString> reasons;
    const QString kind = weapons ? QStringLiteral("weapon") : QStringLiteral("hat");
    for (const RewardGrant& grant : rewards.owned) {
        if (grant.kind != kind)
            continue;
        const RewardStory story = rewardStoryForOwner(grant.source, grant.note, grant.itemId);
        // insert replaces an earlier entry, so if the same ref was granted more than once, the
        // last grant in the list provides the text. A note follows its reason after a line break;
        // without a note the reason stands alone.
        reasons.insert(grant.ref, story.note ? story.reason + u'\n' + *story.note : story.reason);
    }
    return reasons;
}

// Refs missing from the catalogue are dropped first, which buildContent relies on. Someone outside
// the marble kingdom who owns a flail and a weapon not on the everyday list sees just the flail;
// inside it both appear.
QStringList RewardsScreen::shownWeapons(const Rewards& rewards) {
    const bool marble = rewards.inMarbleKingdom();
    QStringList shown;
    for (const QString& ref : rewards.ownedWeaponRefs())
        if (weaponById(ref) && (marble || everydayWeapons().contains(ref)))
            shown.append(ref);
    return shown;
}

QList<RewardItem> RewardsScreen::lockedHats(const Rewards& rewards) {
    const QStringList owned = rewards.ownedHatRefs();
    QSet<QString> ruled;
    // Only enabled rules count, so a hat whose sole rule is switched off is still listed as
    // locked. Rules name the item's id, whereas ownership is compared by ref.
    for (const RewardRule& rule : rewards.rules)
        if (rule.enabled)
            ruled.insert(rule.itemId);
    QList<RewardItem> locked;
    // All conditions must hold together. The catalogue check is also what allows buildContent to
    // use the hat without testing it.
    for (const RewardItem& item : rewards.items)
        if (item.kind == u"hat" && !owned.contains(item.ref) && hatById(item.ref) &&
            !ruled.contains(item.id) && !item.priceSparks)
            locked.append(item);
    return locked;
}

} // namespace belmiq

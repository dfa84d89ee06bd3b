/*
 * Shows one person's or bot's profile as a dialog or a bottom sheet. Loader coroutines fill member
 * fields such as the profile map, the collection and the bot's texts, then call rebuild(), which
 * compares a signature of that state with the last one and builds the whole content anew when it
 * differs. Button ids come from actionsToShow() and go to runAction(), which starts a coroutine or
 * hands over to a dialog registered in PeopleDialogSeams. The window can close during a wait, so a
 * StillShown taken before it is tested afterwards. showUserProfile() creates, sizes and shows the
 * window.
 */
#include "features/profile/widgets/user_profile_dialog.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/models/channel_profile.h"
#include "core/models/permissions.h"
#include "core/models/user.h"
#include "core/models/user_status.h"
#include "core/services/account_preferences_services.h"
#include "core/services/activity/join_launcher.h"
#include "core/services/bot_service.h"
#include "core/services/forge_items.h"
#include "core/services/friend_store.h"
#include "core/services/moderation_service.h"
#include "core/services/profile_service.h"
#include "core/services/reward_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/breakpoints.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/profile/widgets/activity_join_button.h"
#include "shared/avatar/name_badges.h"
#include "shared/avatar/user_avatar.h"
#include "shared/banners/banner_catalog.h"
#include "shared/banners/banner_view.h"
#include "shared/clans/clan_cache.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/hats/hat_room.h"
#include "shared/hats/hat_tints.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/sheet_grab_handle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The literal 46 and 146 in buildHeader() fit these two sizes, so a change here has to go with
// them: a 92 avatar that starts at 46 has its centre at 92, right on the band's lower edge.
constexpr int kAvatarSize = 92;
constexpr int kBanner = 92;

QString profileText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// Reads a string member and gives an empty string for everything else: a missing key, a null, a
// number, or an object argument that is no JSON object. Callers therefore test just for emptiness.
// The is_object() check has to come first, because value() throws on other JSON types.
QString valueText(const Json& object, const char* key) {
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Keeps the alpha channel, which the tinted fills below depend on; the plain name() form would
// turn them opaque in a style sheet. Opaque white comes out as #ffffffff.
QString hex(const QColor& color) {
    return color.name(QColor::HexArgb);
}

QColor strongText() {
    return AppColors::pick(Qt::white, QColor(0xFF1E1F22));
}

QColor mutedGrey() {
    return AppColors::isLight() ? AppColors::readable(QColor(0xFF5C5E66), 5.5)
                                : AppColors::readable(Qt::gray, 4.5);
}

// Draws at device resolution but in logical coordinates. A 16 px icon at ratio 1.5 gets a 24 by 24
// pixmap, and once the ratio is set the painter still works in a 16 by 16 box.
QPixmap iconPixmap(PeopleIcon icon, int size, const QColor& color, qreal ratio) {
    QPixmap art(int(size * ratio), int(size * ratio));
    art.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared before an icon with transparent parts
    // goes on it.
    art.fill(Qt::transparent);
    QPainter painter(&art);
    paintPeopleIcon(painter, icon, QRectF(0, 0, size, size), color);
    return art;
}

// Returns a label without a parent; the layout it is added to gives it one. Font and colour take
// different routes, setFont() and a style sheet, so a caller that sets its own style sheet later,
// as the guest badge does, replaces the colour and keeps the font.
QLabel* label(const QString& text, double size, const QColor& color, QFont::Weight weight = QFont::Normal) {
    auto* shown = new QLabel(text);
    QFont font = appFont(size);
    font.setWeight(weight);
    shown->setFont(font);
    shown->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(hex(color)));
    return shown;
}

// The card look of the profile's panels.
QWidget* panel(const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The #name selector keeps border and background on this box. Without it the rule would be
    // inherited by the labels inside, and each would draw a border of its own.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                           .arg(name, hex(AppColors::cardBackground()), hex(AppColors::dividerLight())));
    return box;
}

QWidget* panelHeader(PeopleIcon icon, const QString& title, qreal ratio) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* glyph = new QLabel;
    glyph->setPixmap(iconPixmap(icon, 16, AppColors::primaryLight(), ratio));
    layout->addWidget(glyph);
    QLabel* text = label(title.toUpper(), 11, AppColors::textSecondary(), QFont::Bold);
    // label() has already set size and weight, so the spacing is added to a copy of that font and
    // set again; a fresh QFont would lose both.
    QFont font = text->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    text->setFont(font);
    layout->addWidget(text, 1);
    return row;
}

// The banner band: the worn banner, else the activity's picture, else the accent gradient.
class AccentBand : public QWidget {
public:
    AccentBand(QColor first, QColor second, std::optional<QString> image, int height)
        : _first(first)
        , _second(second)
        , _image(std::move(image)) {
        setFixedHeight(height);
        // Without a picture the gradient never changes, so no connection is needed. The signal's
        // argument is ignored: a ready image, whichever it is, causes a repaint, and the paint
        // asks the store for its own.
        if (_image)
            connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_image) {
            ImageRequest request;
            request.url = *_image;
            // An image that has not arrived yet gives nothing here, so the gradient below is
            // painted until imageReady triggers the next paint.
            if (const std::optional<QImage> picture = ImageStore::instance().image(request)) {
                const QImage scaled = picture->scaled(
                    size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                // Fills the band and crops the overhang evenly. For a band of 400 by 92 at ratio 2
                // the target is 800 by 184; a square picture is scaled to 800 by 800, and the
                // source rectangle starts at (800 - 184) / 2 = 308 from the top.
                painter.drawImage(rect(), scaled,
                                  QRect((scaled.width() - width() * devicePixelRatioF()) / 2,
                                        (scaled.height() - height() * devicePixelRatioF()) / 2,
                                        width() * devicePixelRatioF(), height() * devicePixelRatioF()));
                return;
            }
        }
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, _first);
        gradient.setColorAt(1, _second);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor _first;
    QColor _second;
    std::optional<QString> _image;
};

// Blends color onto base channel by channel and returns an opaque result; the alpha of either
// input is not used. With alpha 0.55 a channel of 200 over 20 becomes 110 + 9 = 119.
QColor over(QColor color, double alpha, const QColor& base) {
    return QColor::fromRgbF(color.redF() * alpha + base.redF() * (1 - alpha),
                            color.greenF() * alpha + base.greenF() * (1 - alpha),
                            color.blueF() * alpha + base.blueF() * (1 - alpha));
}

// The large avatar in its ring of the surface colour, with its hat.
class ProfileAvatar : public QWidget {
public:
    explicit ProfileAvatar(UserAvatarSpec spec)
        : _spec(std::move(spec))
        // The hat and the weapon spill out of the ring; the widget leaves them room on every side.
        , _room(HatRoom::roomFor(_spec.hatId, true, QMarginsF(4, 4, 4, 4), _spec.weaponId, kAvatarSize)) {
        // The ring is 92 + 8 = 100 wide, 4 on each side of the avatar, and the hat's and weapon's
        // room comes on top. With 10 to the left and 10 to the right the widget is 120 wide and
        // the ring starts at x = 10.
        setFixedSize(kAvatarSize + 8 + _room.left() + _room.right(),
                     kAvatarSize + 8 + _room.top() + _room.bottom());
        setAttribute(Qt::WA_TranslucentBackground);
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }

    // Where the ring's top-left corner sits inside the widget.
    QPoint ringOrigin() const { return QPoint(_room.left(), _room.top()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The disc has the dialog's own background colour, so where the avatar overlaps the band
        // it looks cut out of it. It has to be drawn before the avatar, which covers all but its
        // outer 4 px.
        painter.setBrush(AppColors::background());
        painter.drawEllipse(QRectF(ringOrigin(), QSizeF(kAvatarSize + 8, kAvatarSize + 8)));
        UserAvatar::paint(painter, QPointF(ringOrigin() + QPoint(4, 4)), _spec, ImageStore::instance());
    }

private:
    // Declared before _room on purpose: members are initialised in declaration order, and _room is
    // computed from the hat and weapon in _spec.
    UserAvatarSpec _spec;
    QMargins _room;
};

// The header's stack: its children are placed whenever its width changes.
class ProfileHeader : public QWidget {
public:
    // Set by buildHeader() once the children exist. Until then it is empty, and a resize that
    // comes earlier, for instance from fixing the height, must not call it.
    std::function<void()> place;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (place)
            place();
    }
};

// How a status is shown. The key is a translation key held as a bare pointer, which works because
// statusLook() fills it with string literals.
struct StatusLook {
    QColor color;
    const char* key;
};

StatusLook statusLook(const QString& status) {
    if (status == u"online")
        return {QColor(0xFF3BA55D), "status_online"};
    if (status == u"busy")
        return {QColor(0xFFED4245), "status_busy"};
    if (status == u"away")
        return {QColor(0xFFFAA61A), "status_away"};
    if (status == u"offline")
        return {QColor(0xFF80848E), "status_offline"};
    // A status that is none of the four is named as unknown but keeps the grey of offline.
    return {QColor(0xFF80848E), "unknown"};
}

QWidget* statusPill(const QString& status) {
    const StatusLook look = statusLook(status);
    auto* pill = new QLabel;
    pill->setObjectName(QStringLiteral("profile_status_pill"));
    // Rich text lets the dot and the word sit in one label. The translated word is therefore
    // escaped below, or a character such as < in it would be read as markup.
    pill->setTextFormat(Qt::RichText);
    QColor fill = look.color;
    // Fill and border are the status colour itself at 14 and 35 percent, so a new status needs
    // just its one colour in statusLook().
    fill.setAlphaF(0.14);
    QColor border = look.color;
    border.setAlphaF(0.35);
    pill->setText(QStringLiteral("<span style='color:%1'>&#9679;</span>&nbsp;&nbsp;%2")
                      .arg(look.color.name(), profileText(look.key).toHtmlEscaped()));
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    pill->setFont(font);
    pill->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 13px;"
                       " padding: 5px 10px; }")
            .arg(look.color.name(), hex(fill), hex(border)));
    return pill;
}

// One row of the info card: a tinted square with a glyph (or art), caption, value and subtitle.
QWidget* infoRow(const QString& key, QWidget* leading, const QString& caption, const QString& value,
                 const QString& subtitle = {}, QWidget* extra = nullptr) {
    auto* row = new QWidget;
    // The key names the row and its parts: "hat" gives profile_hat_row, profile_hat_value and,
    // when there is a subtitle, profile_hat_subtitle.
    row->setObjectName(QStringLiteral("profile_") + key + QStringLiteral("_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    // Whatever the caller passes, a tinted square, a hat glyph or weapon art, is forced to the
    // same 32 px, so the text columns of all rows line up.
    leading->setFixedSize(32, 32);
    layout->addWidget(leading, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* captionLabel = label(caption, 11, AppColors::textSecondary());
    column->addWidget(captionLabel);
    QLabel* valueLabel = label(value, 14, AppColors::onSurface());
    valueLabel->setWordWrap(true);
    valueLabel->setObjectName(QStringLiteral("profile_") + key + QStringLiteral("_value"));
    column->addWidget(valueLabel);
    // An empty subtitle adds neither a label nor its spacing, which lets callers pass an empty
    // reason straight through.
    if (!subtitle.isEmpty()) {
        column->addSpacing(1);
        QLabel* subtitleLabel = label(subtitle, 11, AppColors::textSecondary());
        subtitleLabel->setObjectName(QStringLiteral("profile_") + key + QStringLiteral("_subtitle"));
        column->addWidget(subtitleLabel);
    }
    if (extra)
        column->addWidget(extra);
    layout->addLayout(column, 1);
    return row;
}

// The worn item's square takes the tint of its rarity.
QWidget* rarityTinted(QWidget* leading, HatRarity rarity) {
    QColor fill = rewardRarityColor(hatRarityName(rarity));
    fill.setAlphaF(0.13);
    leading->setAttribute(Qt::WA_StyledBackground);
    leading->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(hex(fill)));
    // The widget passed in is changed in place and handed back, so the call can stand inside the
    // arguments of infoRow().
    return leading;
}

// The glyph is drawn at full tint and the square behind it at 13 percent of the same colour.
// infoRow() sets the size; the 17 px icon is centred in what results.
QWidget* tintedSquare(PeopleIcon icon, const QColor& tint, qreal ratio) {
    auto* square = new QLabel;
    QColor fill = tint;
    fill.setAlphaF(0.13);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(hex(fill)));
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(iconPixmap(icon, 17, tint, ratio));
    return square;
}

// A given fill wins over danger. "Add friend" passes a fill and gets strong text on it; kick
// passes none but is a danger and gets red on 12 percent red; block passes neither and gets the
// secondary text colour on the divider colour.
QToolButton* circleAction(const QString& id, PeopleIcon icon, const QString& tooltip, bool danger,
                          std::optional<QColor> fill, qreal ratio) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("profile_action_") + id);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // The radius of 23 in the style sheet is half of this side; both must change together for the
    // button to stay round.
    button->setFixedSize(46, 46);
    button->setCursor(Qt::PointingHandCursor);
    const QColor red = AppColors::pick(QColor(0xFFE57373), QColor(0xFFA8231C));
    QColor background = AppColors::divider();
    if (fill)
        background = *fill;
    else if (danger) {
        background = red;
        background.setAlphaF(0.12);
    }
    const QColor ink = fill ? strongText() : danger ? red : AppColors::textSecondary();
    button->setIcon(QIcon(iconPixmap(icon, 20, ink, ratio)));
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 23px; }"
                                         " QToolButton:hover { background: %2; }")
                              .arg(hex(background), hex(background.lighter(120))));
    return button;
}

} // namespace

// The initialisers read _request and not the parameter, which has been moved from by then.
// Everything that can answer later is started here, and the view is then built once from what the
// caller supplied.
UserProfileDialog::UserProfileDialog(UserProfileRequest request, bool asSheet, FriendStore* store,
                                     QWidget* parent)
    : QDialog(parent)
    , _request(std::move(request))
    , _asSheet(asSheet)
    , _store(store ? *store : FriendStore::instance())
    , _profile(_request.initialProfile.is_object() ? _request.initialProfile : Json::object())
    , _loading(!_request.bot.has_value()) {
    setObjectName(asSheet ? QStringLiteral("profile_sheet") : QStringLiteral("profile_dialog"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                      .arg(objectName(), hex(AppColors::background()),
                           asSheet ? QStringLiteral("16") : QStringLiteral("20")));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    // Banner changes of other people arrive here as well. The signature in rebuild() holds just
    // this user's banner, so those pass without new widgets.
    connect(&bannerChanges(), &BannerChanges::changed, this, [this] { rebuild(); });
    if (!_request.bot) {
        spawn(loadProfile(), this, QStringLiteral("loading a profile"));
        // Friend, cancel, accept and unblock do not redraw anything themselves; this connection is
        // what brings their result to the action bar.
        connect(&_store, &FriendStore::changed, this, [this] { rebuild(); });
        spawn(_store.ensureLoaded(), this, QStringLiteral("loading friends"));
        spawn(_store.ensureBlockedLoaded(), this, QStringLiteral("loading blocked people"));
        spawn(loadCollection(), this, QStringLiteral("loading a collection"));
        spawn(loadStaff(), this, QStringLiteral("checking staff rights"));
        // Each tick also re-reads what ages out (presence, activity, music).
        _refreshTimer = Clock::instance().periodic(
            kRefreshMs, this, [this] { spawn(loadProfile(), this, QStringLiteral("loading a profile")); });
    } else {
        // A bot has no refresh timer and no friend state: its row, commands and clan are loaded
        // once.
        spawn(loadBotRow(), this, QStringLiteral("loading a bot"));
        if (!_request.userId.isEmpty())
            spawn(BotService::instance().loadBotClans({_request.userId}), this,
                  QStringLiteral("loading a bot clan"));
    }
    // Shows the caller's map at once, or the spinner when there is none; the loaders call
    // rebuild() again as they finish.
    rebuild();
}

UserProfileDialog::~UserProfileDialog() {
    // The timer is held by Clock and known here by its id, so it is cancelled with the dialog to
    // end the refreshes.
    Clock::instance().cancel(_refreshTimer);
}

// Inside a community the member overlay is merged into the user's own map; elsewhere the user's
// map is used as it is. The overlay is that of the community current at the time of the call, not
// of the one in which the dialog was opened.
Json UserProfileDialog::profileForDisplay(const User& user, bool inCommunity, const QString& userId) {
    if (!inCommunity)
        return user.toJson();
    return buildChannelProfileMap(user, overlayForCurrentCommunity(userId));
}

bool UserProfileDialog::isSelf() const {
    // Signed out, the id compared with is empty, so no profile with an id counts as one's own.
    return _request.userId == TokenManager::instance().currentUserId().value_or(QString());
}

// Tries the display name, then the username, then the caller's fallback. The fallbacks differ by
// use: "A" for the avatar, the anonymous text for the heading, an empty string in questions.
QString UserProfileDialog::displayName(const QString& fallback) const {
    QString name = valueText(_profile, "display_name");
    if (name.isEmpty())
        name = valueText(_profile, "username");
    return name.isEmpty() ? fallback : name;
}

std::optional<QString> UserProfileDialog::hatOnDisplay() const {
    // A hat named by the caller wins over the one in the profile, and keeps winning after
    // refreshes, since _request is not touched by them.
    if (_request.hatId)
        return _request.hatId;
    return resolveGlobalHat(_profile.value("worn_hat_id", Json()));
}

QString UserProfileDialog::wornHatReason() const {
    const std::optional<QString> worn = resolveHatFromProfile(_profile);
    // The source in the profile belongs to the hat in the profile. When the caller's hat is on
    // display instead, that source would explain the wrong item, so the row gets no reason.
    if (!worn || worn != hatOnDisplay())
        return QString();
    const QString itemId = QStringLiteral("hat:") + *worn;
    const QString source = valueText(_profile, "worn_hat_source");
    return isSelf() ? rewardReasonForOwner(source, itemId) : rewardReasonNeutral(source, itemId);
}

QString UserProfileDialog::wornWeaponReason() const {
    const std::optional<QString> worn = resolveWeapon(_profile.value("worn_weapon_id", Json()));
    // Needs a weapon named by the profile itself. One that wornWeapon() took from weaponOf() has
    // no source in the map, so there is nothing to explain.
    if (!worn || worn != wornWeapon())
        return QString();
    const QString itemId = QStringLiteral("weapon:") + *worn;
    const QString source = valueText(_profile, "worn_weapon_source");
    // A weapon of no known source says nothing, unless the forge sells it.
    if (source.isEmpty() && !isForgeItem(itemId))
        return QString();
    return isSelf() ? rewardReasonForOwner(source, itemId) : rewardReasonNeutral(source, itemId);
}

// The profile's own weapon comes first; weaponOf() fills in when the map has none or one that does
// not resolve.
std::optional<QString> UserProfileDialog::wornWeapon() const {
    if (const std::optional<QString> worn = resolveWeapon(_profile.value("worn_weapon_id", Json())))
        return worn;
    return weaponOf(_request.userId);
}

// Gives the id for the Join button, or none when one of the conditions fails: an activity is
// running, the profile is somebody else's, the id is a non-empty string, and the visibility lets
// the viewer in.
std::optional<QString> UserProfileDialog::joinId() const {
    if (!getActiveActivity(_profile) || isSelf())
        return std::nullopt;
    const Json id = _profile.value("activity_join_id", Json());
    if (!id.is_string() || id.get<std::string>().empty())
        return std::nullopt;
    const QString visibility = valueText(_profile, "activity_join_visibility");
    // A missing or unfamiliar visibility is treated as friends only. With none set a friend may
    // join and a stranger may not; with "nobody" not even a friend may; with "everyone" the friend
    // state is not asked.
    const bool mayJoin = visibility == u"everyone" ||
                         (visibility != u"nobody" && _store.stateOf(_request.userId) == FriendState::friends);
    if (!mayJoin)
        return std::nullopt;
    return QString::fromStdString(id.get<std::string>());
}

bool UserProfileDialog::hasJoinButton() const {
    return findChild<ActivityJoinButton*>() != nullptr;
}

// Part of the signature in rebuild(). The separate word for an unloaded store matters: when
// loading ends and the state is the same as before, the text still changes, and the spinner in the
// action bar gives way to a real button.
QString UserProfileDialog::friendStateKey() const {
    if (!_store.isLoaded())
        return QStringLiteral("loading");
    return QString::number(int(_store.stateOf(_request.userId)));
}

// Called for the signature and again when the bar is built, so a change in rights, friend state or
// installed dialogs shows at the next rebuild() call.
QStringList UserProfileDialog::actionsToShow() const {
    const PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    if (_request.bot) {
        // Without the right to manage the bot, no action is offered at all.
        if (!_request.bot->canManage)
            return {};
        // The permissions dialog belongs to another area: offered once it is installed.
        if (!seams.botPermissions)
            return {QStringLiteral("bot_remove")};
        return {QStringLiteral("bot_permissions"), QStringLiteral("bot_remove")};
    }
    const QString me = TokenManager::instance().currentUserId().value_or(QString());
    ProfileActionFacts facts;
    facts.self = isSelf();
    facts.guest = TokenManager::instance().isGuest();
    facts.selfHosted = AppModeController::isRivovur();
    facts.blocked = _store.stateOf(_request.userId) == FriendState::blocked;
    // Safety and staff have facts of their own, so an absent dialog is handled before the list is
    // made. Report and ban have none and are taken out of the finished list below.
    facts.canVerify = bool(seams.safetyNumber) && !_request.userId.isEmpty();
    // moderation is a function, asked at each call, so members or rights that arrive after opening
    // are picked up. When the caller gave none, kick and ban are not offered.
    facts.canModerate = _request.moderation && canModerateProfile(_request.moderation(), _request.userId, me);
    facts.staff = _staff && bool(seams.staffUserSheet);
    QStringList actions = profileActionsFor(facts);
    // Dialogs that other areas own appear once they are installed.
    if (!seams.report)
        actions.removeAll(QStringLiteral("report"));
    // Kick stays: it needs no foreign dialog, as kickFromServer() asks and acts by itself.
    if (!seams.ban)
        actions.removeAll(QStringLiteral("ban"));
    return actions;
}

// Safe to call after any change of state, since an unchanged signature returns early. A change
// replaces the content as a whole instead of editing widgets. A new piece of state that affects
// the view has to join the signature, or its change stays invisible until something else differs.
void UserProfileDialog::rebuild() {
    // Everything the view shows, so an unchanged tick costs nothing.
    const QString signature =
        QString::fromStdString(_profile.dump()) + u'|' + QString::number(_loading) + u'|' + friendStateKey() +
        u'|' + actionsToShow().join(u',') + u'|' + getActualUserStatus(_profile) + u'|' +
        QString::number(getActiveActivity(_profile).has_value()) +
        QString::number(getActiveMusic(_profile).has_value()) + u'|' +
        QString::number(_collection.has_value()) + _botDescription + _botUsage +
        QString::number(_botPermissions) + _botInstalledBy + _botOwnerName +
        QString::number(_botCommands.size()) + QString::number(bannerKnown(_request.userId)) + u'|' +
        bannerOf(_request.userId).value_or(QString()) + u'|' +
        clanOf(_request.userId).value_or(ClanTag{}).tag;
    // The first call has no content yet and builds in any case.
    if (_content && signature == _shownSignature)
        return;
    _shownSignature = signature;
    // Left to the event loop, because a click inside the old content can lead here through
    // runAction() and the store's signal, and a widget must not be deleted while its own signal is
    // still being delivered.
    if (_content)
        _content->deleteLater();
    _content = new QWidget;
    _column->addWidget(_content);
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // These two lists describe the content now being built: buildInfoCard() fills the first and
    // buildActionBar() the second. On the spinner path below both stay empty.
    _infoRows.clear();
    _actionIds.clear();
    // The spinner appears only while there is nothing to show. A caller's map is drawn straight
    // away, and after a failed load _loading is false, so the view is built with fallback names
    // instead of spinning on.
    if (_loading && _profile.empty()) {
        auto* spinner = new BusyRing(32);
        spinner->setObjectName(QStringLiteral("profile_loader"));
        spinner->setMinimumHeight(32 + 48);
        layout->addWidget(spinner);
        emit rebuilt();
        return;
    }
    if (_asSheet)
        addSheetGrabHandle(*layout, QStringLiteral("profile_grab_handle"));
    layout->addWidget(buildHeader());
    auto* identity = buildIdentity();
    layout->addSpacing(12);
    layout->addWidget(identity);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profile_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(20, 18, 20, 16);
    bodyLayout->setSpacing(0);
    // A bot's description takes the place of the bio and comes from loadBotRow(), not from the
    // profile map. Text made of blanks alone is trimmed to nothing and gets no panel.
    const QString bio = _request.bot ? _botDescription.trimmed() : valueText(_profile, "bio").trimmed();
    if (!bio.isEmpty()) {
        QWidget* bioPanel = panel(QStringLiteral("profile_bio"));
        auto* bioLayout = new QVBoxLayout(bioPanel);
        bioLayout->setContentsMargins(14, 14, 14, 14);
        bioLayout->setSpacing(8);
        bioLayout->addWidget(
            panelHeader(PeopleIcon::quote, profileText("settings_bio"), devicePixelRatioF()));
        QLabel* text = label(bio, 14, AppColors::onSurface());
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("profile_bio_text"));
        bioLayout->addWidget(text);
        bodyLayout->addWidget(bioPanel);
        bodyLayout->addSpacing(12);
    }
    // Null when no row applies, which can happen for a bot; a person has at least the "member
    // since" row.
    if (QWidget* card = buildInfoCard())
        bodyLayout->addWidget(card);
    // The strip needs both the loaded collection and the function that draws it, which is
    // installed from outside.
    if (_collection && PeopleDialogSeams::instance().collectionStrip) {
        bodyLayout->addSpacing(12);
        bodyLayout->addWidget(PeopleDialogSeams::instance().collectionStrip(*_collection, hatOnDisplay(),
                                                                            wornWeapon(), isSelf()));
    }
    if (_request.bot)
        bodyLayout->addWidget(buildBotDocs());
    // Takes up the spare height, so a short profile keeps its panels at the top instead of
    // spreading them.
    bodyLayout->addStretch();
    scroll->setWidget(body);
    // The scroll area alone has a stretch, so header, name and action bar keep their height and
    // stay in view while a long body scrolls.
    layout->addWidget(scroll, 1);
    if (QWidget* bar = buildActionBar())
        layout->addWidget(bar);
    // Sent after new content is in place, and on the spinner path too, but not for a call that
    // ended at the signature check.
    emit rebuilt();
}

// Stacks band, avatar and close button by position, without a layout, because they overlap. The
// positions depend on the width, which is not known yet, so they are put into the header's place
// function and run on each resize.
QWidget* UserProfileDialog::buildHeader() {
    const std::optional<QString> hat = hatOnDisplay();
    const QMargins room = HatRoom::roomFor(hat, false, QMarginsF(0, 50, 0, 16), wornWeapon(), kAvatarSize);
    // Room is added for a hat or weapon that sticks out, but a negative result does not shrink the
    // header below its normal size.
    const int extraTop = std::max(0, room.top());
    const int extraBottom = std::max(0, room.bottom());
    auto* header = new ProfileHeader;
    header->setObjectName(QStringLiteral("profile_header"));
    // Without extra room the ring starts at 46 - 4 = 42 and ends at 142, which leaves 4 px below
    // it.
    header->setFixedHeight(extraTop + 146 + extraBottom);
    const int bandHeight = extraTop + kBanner;
    std::optional<QString> bannerId;
    // What the banner store knows wins over the profile map, and that includes knowing that there
    // is none: bannerOf() then gives nothing, and an older banner in the map is not brought back.
    if (bannerKnown(_request.userId))
        bannerId = bannerOf(_request.userId);
    else
        bannerId = resolveBanner(_profile.value("worn_banner_id", Json()));
    QWidget* band = nullptr;
    if (bannerId) {
        auto* view = new BannerView(*bannerId, true, 1.0, 0, header);
        view->setObjectName(QStringLiteral("profile_banner_flag"));
        band = view;
    } else {
        std::optional<QString> image;
        // The activity's picture comes before the music's. An activity without an icon does not
        // block the music: the else branch still looks there.
        if (const auto activity = getActiveActivity(_profile);
            activity && activity->icon && !activity->icon->isEmpty())
            image = activity->icon;
        else if (const auto music = getActiveMusic(_profile); music && music->icon && !music->icon->isEmpty())
            image = music->icon;
        const QColor deep = AppColors::deepBackground();
        // The accent colours are toned down onto the deep background, to 55 and 38 percent, and a
        // missing or unreadable one is replaced by the theme's colour before blending.
        const QColor first =
            over(parseAccentColor(_profile.value("accent_color", Json())).value_or(AppColors::primary()),
                 0.55, deep);
        const QColor second = over(
            parseAccentColor(_profile.value("accent_secondary", Json())).value_or(AppColors::secondary()),
            0.38, deep);
        band = new AccentBand(first, second, image, bandHeight);
        band->setParent(header);
        band->setObjectName(QStringLiteral("profile_accent_band"));
    }
    // Much wider than needed until the first resize runs place, which cuts the band to the
    // header's width.
    band->setGeometry(0, 0, 10000, bandHeight);
    UserAvatarSpec spec;
    spec.name = displayName(QStringLiteral("A"));
    spec.radius = kAvatarSize / 2.0;
    spec.avatarUrl = valueText(_profile, "avatar_url").isEmpty()
                         ? std::nullopt
                         : std::optional(valueText(_profile, "avatar_url"));
    // A bot's presence was settled by the caller. A person's is worked out from the profile, and
    // when the map has no status at all the field stays unset, just as buildIdentity() then leaves
    // out the pill.
    if (_request.bot)
        spec.status = _request.bot->online ? QStringLiteral("online") : QStringLiteral("offline");
    else if (_profile.contains("status"))
        spec.status = getActualUserStatus(_profile);
    spec.hatId = hat;
    spec.hatTint = hatTintOf(_request.userId);
    spec.weaponId = wornWeapon();
    auto* avatar = new ProfileAvatar(spec);
    avatar->setParent(header);
    // The object name carries the status and the last-seen text, so it changes together with them.
    avatar->setObjectName(QStringLiteral("profile_avatar_") + spec.status.value_or(QString()) + u'_' +
                          valueText(_profile, "last_seen"));
    // The pointers are captured as they are: band and avatar are children of the header that holds
    // the function. In a header 400 wide the ring starts at (400 - 92 - 8) / 2 = 150; with 10 px
    // of room on the left the widget itself goes to 140.
    header->place = [header, avatar, extraTop, band, bandHeight] {
        avatar->move((header->width() - kAvatarSize - 8) / 2 - avatar->ringOrigin().x(),
                     extraTop + 46 - 4 - avatar->ringOrigin().y());
        band->setGeometry(0, 0, header->width(), bandHeight);
    };
    // A sheet has its Close button in the action bar instead.
    if (!_asSheet) {
        auto* close = new QToolButton(header);
        close->setObjectName(QStringLiteral("profile_close"));
        close->setToolTip(profileText("close"));
        close->setFixedSize(30, 30);
        close->setIcon(QIcon(iconPixmap(PeopleIcon::close, 18, Qt::white, devicePixelRatioF())));
        close->setIconSize(QSize(18, 18));
        close->setStyleSheet(
            QStringLiteral("QToolButton { background: rgba(0,0,0,89); border: none; border-radius: 15px; }"
                           " QToolButton:hover { background: rgba(0,0,0,140); }"));
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        // Replaces the function set above, so it has to place the avatar and the band again as
        // well. A change to the avatar's position must be made in both.
        header->place = [header, avatar, extraTop, band, bandHeight, close] {
            avatar->move((header->width() - kAvatarSize - 8) / 2 - avatar->ringOrigin().x(),
                         extraTop + 46 - 4 - avatar->ringOrigin().y());
            band->setGeometry(0, 0, header->width(), bandHeight);
            close->move(header->width() - 8 - close->width(), 8);
            // Keeps the button on top of the band and of an avatar whose hat room reaches this
            // far, so that it stays clickable.
            close->raise();
        };
    }
    return header;
}

QWidget* UserProfileDialog::buildIdentity() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("profile_identity"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // This stretch and the one at the end of the row centre the name together with its badges, not
    // the name alone.
    nameRow->addStretch();
    QLabel* name = label(displayName(profileText("anonymous")), 22, AppColors::onSurface(), QFont::Bold);
    name->setObjectName(QStringLiteral("profile_name"));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    nameRow->addWidget(name);
    // Compared with the JSON value true, so a missing key, which reads as null, gives no badge,
    // and neither does a text or a number.
    if (_profile.value("is_guest", Json()) == true) {
        QLabel* guest = label(profileText("guest_badge"), 11, AppColors::guestBadgeText(), QFont::Bold);
        guest->setObjectName(QStringLiteral("profile_guest_badge"));
        guest->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 5px;")
                .arg(hex(AppColors::guestBadgeText()), hex(AppColors::guestBadgeFill())));
        nameRow->addWidget(guest);
    }
    // For a bot the clan lookup gets no profile map and is told that it is a bot; the constructor
    // has asked BotService to load the bot's clan.
    const Json* profile = _request.bot ? nullptr : &_profile;
    if (std::optional<ClanTag> clan = clanForMember(_request.userId, profile, _request.bot.has_value())) {
        auto* chip = new ClanTagChip(std::move(clan), 14);
        chip->setObjectName(QStringLiteral("profile_clan_chip"));
        nameRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch();
    layout->addLayout(nameRow);
    layout->addSpacing(4);
    if (!_request.bot) {
        // Without a username in text form the line reads "@unknown". With a username and a tag it
        // becomes, for example, "@ana #12".
        QString handle =
            QStringLiteral("@") + (_profile.contains("username") && _profile["username"].is_string()
                                       ? valueText(_profile, "username")
                                       : QStringLiteral("unknown"));
        const QString tag = valueText(_profile, "tag");
        if (!tag.isEmpty())
            handle += QStringLiteral(" #") + tag;
        QLabel* at = label(handle, 14, AppColors::textSecondary());
        at->setObjectName(QStringLiteral("profile_handle"));
        at->setAlignment(Qt::AlignCenter);
        layout->addWidget(at);
        if (_profile.contains("status")) {
            layout->addSpacing(10);
            layout->addWidget(statusPill(getActualUserStatus(_profile)), 0, Qt::AlignHCenter);
        }
    }
    return block;
}

// Collects the rows that apply, in fixed order, and wraps them in a card afterwards. The rows have
// no parent until they enter the card's layout, so every row made here has to go through add.
QWidget* UserProfileDialog::buildInfoCard() {
    const qreal ratio = devicePixelRatioF();
    QList<QWidget*> rows;
    const auto add = [&](const QString& key, QWidget* row) {
        // The key is recorded next to its row, so _infoRows mirrors the order on screen.
        _infoRows << key;
        rows << row;
    };
    const QString statusMessage = valueText(_profile, "status_message");
    if (!statusMessage.isEmpty())
        add(QStringLiteral("status_message"),
            infoRow(QStringLiteral("status_message"),
                    tintedSquare(PeopleIcon::chat, AppColors::primaryLight(), ratio),
                    profileText("status_message_label"), statusMessage));
    if (const std::optional<ActiveItem> activity = getActiveActivity(_profile)) {
        QStringList details;
        // Details come before state, and a blank line is left out, so none, one or two lines
        // appear under the activity.
        for (const char* key : {"activity_details", "activity_state"})
            if (const QString line = valueText(_profile, key).trimmed(); !line.isEmpty())
                details << line;
        auto* extra = new QWidget;
        auto* extraLayout = new QVBoxLayout(extra);
        extraLayout->setContentsMargins(0, 0, 0, 0);
        extraLayout->setSpacing(2);
        for (const QString& line : details) {
            QLabel* shown = label(line, 12, mutedGrey());
            shown->setObjectName(QStringLiteral("profile_activity_detail"));
            extraLayout->addWidget(shown);
        }
        // joinId() has made all the checks; without an id there is neither a button nor the gap
        // above it.
        if (const std::optional<QString> join = joinId()) {
            extraLayout->addSpacing(8);
            extraLayout->addWidget(new ActivityJoinButton(*join), 0, Qt::AlignLeft);
        }
        add(QStringLiteral("activity"),
            infoRow(QStringLiteral("activity"), tintedSquare(PeopleIcon::gamepad, QColor(0xFF3BA55D), ratio),
                    profileText("activity"), profileText("activity_playing") + u' ' + activity->name,
                    QString(), extra));
    }
    if (const std::optional<ActiveItem> music = getActiveMusic(_profile))
        add(QStringLiteral("music"),
            infoRow(QStringLiteral("music"), tintedSquare(PeopleIcon::music, QColor(0xFF1DB954), ratio),
                    profileText("spotify_section"), profileText("activity_listening") + u' ' + music->name));
    if (!_request.bot) {
        const QDateTime created =
            QDateTime::fromString(valueText(_profile, "created_at"), Qt::ISODateWithMs).toLocalTime();
        add(QStringLiteral("member_since"),
            infoRow(QStringLiteral("member_since"),
                    tintedSquare(PeopleIcon::calendar, AppColors::primaryLight(), ratio),
                    profileText("member_since"),
                    created.isValid() ? l10n::formatDateSkeleton(created, QStringLiteral("yMMMd"))
                                      : profileText("recently")));
    }
    // No hat and an id that the catalog does not know both end as null here, and the row is left
    // out.
    if (const Hat* hat = hatById(hatOnDisplay())) {
        auto* glyph = new HatGlyph(hat->id, 22, false);
        add(QStringLiteral("hat"),
            infoRow(QStringLiteral("hat"), rarityTinted(glyph, hat->rarity), profileText("reward_hat_label"),
                    hatDisplayName(*hat) + QStringLiteral(" · ") + hatRarityLabel(hat->rarity),
                    wornHatReason()));
    }
    if (const Weapon* weapon = weaponById(wornWeapon())) {
        auto* art = new QLabel;
        QPixmap picture = QPixmap::fromImage(weaponArt(*weapon, 22, ratio));
        // Marks the art with the screen's ratio, so the label measures it in logical pixels and it
        // does not outgrow the 32 px square on a dense screen.
        picture.setDevicePixelRatio(ratio);
        art->setPixmap(picture);
        art->setAlignment(Qt::AlignCenter);
        add(QStringLiteral("weapon"),
            infoRow(QStringLiteral("weapon"), rarityTinted(art, weapon->rarity),
                    profileText("reward_weapon_label"),
                    weaponDisplayName(*weapon) + QStringLiteral(" · ") + hatRarityLabel(weapon->rarity),
                    wornWeaponReason()));
    }
    if (rows.isEmpty())
        return nullptr;
    QWidget* card = panel(QStringLiteral("profile_info_card"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Lines go between rows and not around them: three rows get two.
        if (i > 0) {
            auto* line = new QWidget;
            line->setFixedHeight(1);
            line->setAttribute(Qt::WA_StyledBackground);
            line->setStyleSheet(
                QStringLiteral("background: %1; margin: 0 14px;").arg(hex(AppColors::dividerLight())));
            layout->addWidget(line);
        }
        layout->addWidget(rows[i]);
    }
    return card;
}

// Builds up to three panels: what one can ask the bot, what it may do here, and where it came
// from. The first two are there from the start, with a text for the empty case; the last appears
// once a name is known.
QWidget* UserProfileDialog::buildBotDocs() {
    const qreal ratio = devicePixelRatioF();
    auto* docs = new QWidget;
    docs->setObjectName(QStringLiteral("profile_bot_docs"));
    auto* layout = new QVBoxLayout(docs);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(12);
    const auto muted = [](const QString& text) {
        QLabel* line = label(text, 13, AppColors::textSecondary());
        line->setWordWrap(true);
        return line;
    };
    // What one can ask it: the usage and every command, each dropped into the composer on a tap.
    QWidget* commands = panel(QStringLiteral("profile_bot_commands"));
    auto* commandsLayout = new QVBoxLayout(commands);
    commandsLayout->setContentsMargins(14, 14, 14, 14);
    commandsLayout->setSpacing(8);
    commandsLayout->addWidget(panelHeader(PeopleIcon::terminal, profileText("bot_what_it_can_do"), ratio));
    const QString usage = _botUsage.trimmed();
    if (!usage.isEmpty()) {
        QLabel* text = label(usage, 13, strongText());
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("profile_bot_usage"));
        commandsLayout->addWidget(text);
    }
    // Said only when both are missing; a usage text without commands, or commands without a usage
    // text, speaks for itself.
    if (usage.isEmpty() && _botCommands.isEmpty()) {
        QLabel* none = muted(profileText("bot_commands_none"));
        none->setObjectName(QStringLiteral("profile_bot_commands_none"));
        commandsLayout->addWidget(none);
    }
    for (const BotCommand& command : _botCommands) {
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("profile_command_") + command.name);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        rowLayout->setSpacing(2);
        QLabel* signature = label(commandSignature(command), 13, AppColors::primaryLight(), QFont::Bold);
        rowLayout->addWidget(signature);
        if (!command.description.trimmed().isEmpty()) {
            QLabel* description = label(command.description.trimmed(), 13, strongText());
            description->setWordWrap(true);
            rowLayout->addWidget(description);
        }
        for (const CommandOption& option : command.options)
            rowLayout->addWidget(label(optionSummary(option), 12, mutedGrey()));
        // A push button takes its size hint from its own text and icon, both empty here, and not
        // from a layout inside it. The height is therefore taken from the layout, after the last
        // label has been added; otherwise the labels would be squeezed.
        row->setMinimumHeight(rowLayout->sizeHint().height());
        row->setStyleSheet(
            QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"
                           " QPushButton:hover { background: %1; border-radius: 6px; }")
                .arg(hex(AppColors::hover())));
        // The name is copied into the lambda because the loop variable refers into _botCommands,
        // which loadBotCommands() may replace while the row is still there.
        connect(row, &QPushButton::clicked, this, [this, name = command.name] {
            if (PeopleDialogSeams::instance().insertIntoComposer)
                PeopleDialogSeams::instance().insertIntoComposer(QStringLiteral("/") + name + u' ');
            // The profile closes even when no composer is installed to receive the text, which
            // would read "/help " for a command named help.
            accept();
        });
        commandsLayout->addWidget(row);
    }
    layout->addWidget(commands);
    // What it may do here.
    QWidget* granted = panel(QStringLiteral("profile_bot_granted"));
    auto* grantedLayout = new QVBoxLayout(granted);
    grantedLayout->setContentsMargins(14, 14, 14, 14);
    grantedLayout->setSpacing(4);
    grantedLayout->addWidget(panelHeader(PeopleIcon::verified, profileText("bot_may_do_here"), ratio));
    // The list is made from the permission mask of the bot's row; a mask that yields no entries
    // gets a sentence instead of an empty panel.
    const QList<PermissionInfo> rows = grantedList(_botPermissions);
    if (rows.isEmpty())
        grantedLayout->addWidget(muted(profileText("bot_granted_nothing")));
    for (const PermissionInfo& permission : rows) {
        QLabel* line = label(QStringLiteral("✓  ") + permission.name, 13, strongText());
        line->setObjectName(QStringLiteral("profile_bot_granted_row"));
        grantedLayout->addWidget(line);
    }
    layout->addWidget(granted);
    // Where it came from.
    const QString maker = _botOwnerName.trimmed();
    const QString adder = _botInstalledBy.trimmed();
    // The two names arrive at different times: the installer with the bot's row, the maker from a
    // later lookup. Either one is enough for the panel, and the next rebuild adds the other.
    if (!maker.isEmpty() || !adder.isEmpty()) {
        QWidget* origin = panel(QStringLiteral("profile_bot_origin"));
        auto* originLayout = new QVBoxLayout(origin);
        originLayout->setContentsMargins(14, 14, 14, 14);
        originLayout->setSpacing(4);
        originLayout->addWidget(panelHeader(PeopleIcon::badge, profileText("bot_where_from"), ratio));
        if (!maker.isEmpty())
            originLayout->addWidget(
                muted(l10n::trArgs(QStringLiteral("bot_made_by"), {{QStringLiteral("name"), maker}})));
        // The date is shown only along with the person who added the bot. A date that cannot be
        // parsed is dropped, and the sentence without a date is used.
        if (!adder.isEmpty()) {
            const QDateTime installed =
                QDateTime::fromString(_botInstalledAt, Qt::ISODateWithMs).toLocalTime();
            const QString day = installed.isValid()
                                    ? l10n::formatDateSkeleton(installed, QStringLiteral("yMMMd"))
                                    : QString();
            QLabel* added =
                muted(day.isEmpty()
                          ? l10n::trArgs(QStringLiteral("bot_added_by"), {{QStringLiteral("name"), adder}})
                          : l10n::trArgs(QStringLiteral("bot_added_by_on"),
                                         {{QStringLiteral("name"), adder}, {QStringLiteral("date"), day}}));
            added->setObjectName(QStringLiteral("profile_bot_added_by"));
            originLayout->addWidget(added);
        }
        layout->addWidget(origin);
    }
    return docs;
}

// Turns the ids from actionsToShow() into round buttons. The order of the list is the order on
// screen, and the click hands the id back to runAction().
QWidget* UserProfileDialog::buildActionBar() {
    const QStringList actions = actionsToShow();
    _actionIds = actions;
    // A sheet needs the bar even without actions, because its Close button is in it; the dialog
    // has one in the header.
    if (actions.isEmpty() && !_asSheet)
        return nullptr;
    const qreal ratio = devicePixelRatioF();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("profile_action_bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#profile_action_bar { border-top: 1px solid %1; }")
                           .arg(hex(AppColors::dividerLight())));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    const QColor green = AppColors::pick(QColor(0xFF10B981), QColor(0xFF035E44));
    const QColor red = AppColors::pick(QColor(0xFFF44336), QColor(0xFFB42318));
    for (const QString& id : actions) {
        QToolButton* button = nullptr;
        if (id == u"friend") {
            // Until the store is loaded the relation is unknown, so the button keeps its place but
            // shows a spinner, has no tooltip and cannot be pressed. rebuild() replaces it when
            // friendStateKey() changes.
            if (!_store.isLoaded()) {
                button =
                    circleAction(id, PeopleIcon::personAdd, QString(), false, AppColors::primary(), ratio);
                button->setIcon(QIcon());
                auto* spinner = new BusyRing(18);
                spinner->setArcColor(Qt::white);
                auto* inside = new QHBoxLayout(button);
                inside->setContentsMargins(0, 0, 0, 0);
                inside->addWidget(spinner, 0, Qt::AlignCenter);
                button->setEnabled(false);
            } else {
                // One id covers all five relations. The button looks different for each, and
                // runAction() reads the state again to choose what to do.
                switch (_store.stateOf(_request.userId)) {
                case FriendState::none:
                    button = circleAction(id, PeopleIcon::personAdd, profileText("add_friend"), false,
                                          AppColors::primary(), ratio);
                    break;
                case FriendState::pendingOut:
                    button = circleAction(id, PeopleIcon::undo, profileText("cancel_request"), false,
                                          std::nullopt, ratio);
                    break;
                case FriendState::pendingIn:
                    button = circleAction(id, PeopleIcon::check, profileText("accept"), false, green, ratio);
                    break;
                case FriendState::friends:
                    button = circleAction(id, PeopleIcon::personRemove, profileText("remove_friend"), false,
                                          red, ratio);
                    break;
                case FriendState::blocked:
                    button = circleAction(id, PeopleIcon::lockOpen, profileText("unblock"), false,
                                          std::nullopt, ratio);
                    break;
                }
            }
        } else if (id == u"block") {
            button =
                circleAction(id, PeopleIcon::block, profileText("block_user"), false, std::nullopt, ratio);
        } else if (id == u"safety") {
            button = circleAction(id, PeopleIcon::verified, profileText("e2ee_verify_open"), false,
                                  std::nullopt, ratio);
        } else if (id == u"report") {
            button =
                circleAction(id, PeopleIcon::flag, profileText("report_user"), true, std::nullopt, ratio);
        } else if (id == u"kick") {
            button =
                circleAction(id, PeopleIcon::personRemove, profileText("kick"), true, std::nullopt, ratio);
        } else if (id == u"ban") {
            button = circleAction(id, PeopleIcon::gavel, profileText("ban_from_server"), true, std::nullopt,
                                  ratio);
        } else if (id == u"staff") {
            button =
                circleAction(id, PeopleIcon::shield, profileText("staff_actions"), true, std::nullopt, ratio);
        } else if (id == u"bot_permissions") {
            button = circleAction(id, PeopleIcon::tune, profileText("bot_permissions_edit"), false,
                                  std::nullopt, ratio);
        } else if (id == u"bot_remove") {
            button = circleAction(id, PeopleIcon::trash, profileText("bot_remove_from_server"), true,
                                  std::nullopt, ratio);
        }
        // An id without a branch above gets no button, though it stays in _actionIds. A new action
        // needs a branch here and one in runAction().
        if (!button)
            continue;
        connect(button, &QToolButton::clicked, this, [this, id] { runAction(id); });
        row->addWidget(button);
    }
    row->addStretch();
    if (!actions.isEmpty())
        layout->addLayout(row);
    if (_asSheet) {
        auto* close = new QPushButton(profileText("close"));
        close->setObjectName(QStringLiteral("profile_sheet_close"));
        close->setFlat(true);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(close, 0, Qt::AlignHCenter);
    }
    return bar;
}

// Starts what a button stands for. Most actions are coroutines of this class; safety, report and
// staff go directly to dialogs installed by other areas, and do nothing if those are not there.
void UserProfileDialog::runAction(const QString& id) {
    PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    const QString what = QStringLiteral("a profile action");
    if (id == u"friend") {
        // The state is read at the moment of the click, not when the button was built. If the
        // store has changed in between, the action follows the store.
        switch (_store.stateOf(_request.userId)) {
        case FriendState::none:
            spawn(addFriend(), this, what);
            break;
        case FriendState::pendingOut:
            spawn(cancelOutgoing(), this, what);
            break;
        case FriendState::pendingIn:
            spawn(acceptIncoming(), this, what);
            break;
        case FriendState::friends:
            spawn(confirmRemoveFriend(), this, what);
            break;
        case FriendState::blocked:
            spawn(unblockOnly(), this, what);
            break;
        }
    } else if (id == u"block") {
        spawn(confirmBlock(), this, what);
    } else if (id == u"safety" && seams.safetyNumber) {
        const QString name = displayName(QString());
        // An empty name is passed on as none, so the other dialog can tell a missing name from a
        // blank one.
        seams.safetyNumber(this, name.isEmpty() ? std::nullopt : std::optional(name), _request.userId);
    } else if (id == u"report" && seams.report) {
        // The report gets a map with the username alone, not the whole profile; the value is null
        // when the profile has none.
        seams.report(this, Json{{"username", _profile.value("username", Json())}}, _request.userId,
                     QStringLiteral("user"));
    } else if (id == u"kick") {
        spawn(kickFromServer(), this, what);
    } else if (id == u"ban") {
        spawn(banFromServer(), this, what);
    } else if (id == u"staff" && seams.staffUserSheet) {
        seams.staffUserSheet(this, displayName(profileText("unknown")), _request.userId);
    } else if (id == u"bot_permissions") {
        spawn(editBotPermissions(), this, what);
    } else if (id == u"bot_remove") {
        spawn(removeBotFromServer(), this, what);
    }
}

// Takes a translation key. Text that is already complete, such as a server's refusal, goes to
// showTransientNotice() directly.
void UserProfileDialog::notice(const QString& key) {
    showTransientNotice(l10n::tr(key));
}

// Runs at the start and on each timer tick. A tick does not wait for the previous request, so
// several can be under way at once, and the generation number decides which answer counts.
QCoro::Task<> UserProfileDialog::loadProfile() {
    StillShown shown(this);
    // Taken before the wait. If request 1 is still open when request 2 starts, the member is 2,
    // and the answer to request 1 finds 1 != 2 and is dropped.
    const quint64 generation = ++_profileGeneration;
    try {
        QCoro::Task<std::optional<User>> loading = ProfileService::instance().getProfile(_request.userId);
        const std::optional<User> user = co_await std::move(loading);
        // An earlier tick's answer arriving last would show an older profile.
        if (!shown || generation != _profileGeneration)
            co_return;
        // When no user comes back the profile on screen stays as it is, but the load still counts
        // as finished.
        if (user) {
            Json fetched = profileForDisplay(*user, _request.inCommunity, _request.userId);
            // A fetched record never says who may join the game; the caller's map may, and that
            // answer stays rather than the Join button vanishing after the first refresh.
            const Json visibility = _request.initialProfile.is_object()
                                        ? _request.initialProfile.value("activity_join_visibility", Json())
                                        : Json();
            if (!fetched.contains("activity_join_visibility") && visibility.is_string())
                fetched["activity_join_visibility"] = visibility;
            // The map is replaced, not merged. Apart from the join visibility carried over above,
            // a field that only the caller's map had is gone after the first successful load.
            _profile = std::move(fetched);
        }
    } catch (const std::exception& error) {
        if (!shown)
            co_return;
        // A failed load is logged and then goes on to the lines below, so the spinner ends and the
        // last known profile stays.
        debugPrint(QStringLiteral("Error loading profile: ") + QString::fromUtf8(error.what()));
    }
    _loading = false;
    // Counts finished loads whether they worked or not; answers that were dropped above are not
    // counted.
    ++_loadsCompleted;
    rebuild();
}

QCoro::Task<> UserProfileDialog::loadCollection() {
    // Ends before any request in the mode that isRivovur() reports, or without a user id;
    // _collection then stays unset and no strip is built.
    if (AppModeController::isRivovur() || _request.userId.isEmpty())
        co_return;
    StillShown shown(this);
    QCoro::Task<std::optional<RewardCollection>> loading = RewardService::loadUserCollection(_request.userId);
    std::optional<RewardCollection> collection = co_await std::move(loading);
    if (!shown)
        co_return;
    _collection = std::move(collection);
    rebuild();
}

QCoro::Task<> UserProfileDialog::loadStaff() {
    StillShown shown(this);
    QCoro::Task<std::optional<bool>> asking = StaffService::amIStaff();
    const std::optional<bool> staff = co_await std::move(asking);
    // Only a clear yes goes further. No answer and a no are treated alike, and the staff button
    // stays away.
    if (!shown || staff != true)
        co_return;
    _staff = true;
    rebuild();
}

// Finds this bot among those installed in the current community, copies its row into the members
// that buildBotDocs() reads, and then loads its commands. Without a community address it ends at
// once.
QCoro::Task<> UserProfileDialog::loadBotRow() {
    const QString url = ApiConfig::instance().currentCommunityBaseUrl();
    if (url.isEmpty())
        co_return;
    StillShown shown(this);
    QCoro::Task<QList<Json>> listing = BotService::instance().listInstalledBots(url);
    const QList<Json> bots = co_await std::move(listing);
    if (!shown)
        co_return;
    // Points into bots, which has to stay alive until the last use of row below.
    const Json* row = nullptr;
    for (const Json& bot : bots) {
        const Json id = bot.value("id", Json());
        // The id may be text or a number in the list. A number is written out by dump(), so 42
        // becomes "42" and compares equal to a user id of "42".
        const QString text = id.is_string() ? QString::fromStdString(id.get<std::string>())
                                            : QString::fromStdString(id.dump());
        if (text == _request.userId) {
            row = &bot;
            break;
        }
    }
    if (row) {
        const auto number = [row](const char* key) {
            const Json value = row->value(key, Json());
            // A missing or non-numeric mask reads as 0, that is, no permissions.
            return value.is_number() ? qint64(value.get<double>()) : qint64(0);
        };
        _botDescription = valueText(*row, "description");
        _botUsage = valueText(*row, "usage");
        _botRequestedPermissions = number("requested_permissions");
        _botPermissions = number("permissions");
        _botInstalledAt = valueText(*row, "installed_at");
        const QString installer = valueText(*row, "installed_by");
        const std::optional<CommunityMemberOverlay> overlay =
            installer.isEmpty() ? std::nullopt : overlayForCurrentCommunity(installer);
        // The row holds the installer's id. It is shown only when the overlay has a nickname for
        // it; unlike the maker's, this name is not looked up in a profile.
        _botInstalledBy = overlay && overlay->nickname ? overlay->nickname->trimmed() : QString();
        // The row is shown before the maker's name is asked for. That lookup may need a request of
        // its own, and it is spawned so the commands do not wait for it either.
        rebuild();
        spawn(loadBotOwnerName(valueText(*row, "owner_user_id")), this,
              QStringLiteral("loading a bot's maker"));
    }
    // Counted even when the bot is not in the list, so the load is known to be over. The commands
    // are loaded in that case too.
    ++_loadsCompleted;
    co_await loadBotCommands();
}

// The id is taken by value because the caller passes a temporary: a reference would dangle after
// the first suspension, while a value is kept in the coroutine's frame.
QCoro::Task<> UserProfileDialog::loadBotOwnerName(QString ownerId) {
    if (ownerId.isEmpty())
        co_return;
    StillShown shown(this);
    const std::optional<CommunityMemberOverlay> overlay = overlayForCurrentCommunity(ownerId);
    // The community nickname comes first and costs no request. Only without one is the profile
    // fetched, and there the display name goes before the username.
    QString name = overlay && overlay->nickname ? overlay->nickname->trimmed() : QString();
    if (name.isEmpty()) {
        try {
            QCoro::Task<std::optional<User>> loading = ProfileService::instance().getProfile(ownerId);
            const std::optional<User> owner = co_await std::move(loading);
            if (!shown || !owner)
                co_return;
            name =
                (owner->displayName && !owner->displayName->isEmpty() ? *owner->displayName : owner->username)
                    .trimmed();
        } catch (const std::exception&) {
            // The maker's name is an extra line, so a failed lookup ends quietly and leaves the
            // panel as it is.
            co_return;
        }
    }
    if (name.isEmpty())
        co_return;
    _botOwnerName = name;
    rebuild();
}

// Fetches the commands of the server as a whole and keeps those whose botId is this bot's.
QCoro::Task<> UserProfileDialog::loadBotCommands() {
    StillShown shown(this);
    QCoro::Task<QList<Json>> loading = ServerService::instance().loadCommands();
    const QList<Json> commands = co_await std::move(loading);
    if (!shown)
        co_return;
    QList<BotCommand> mine;
    try {
        Json list = Json::array();
        for (const Json& command : commands)
            list.push_back(command);
        // Parsing may throw. It happens before the first append, so mine is then still empty and
        // the method ends without a change.
        for (const BotCommand& command : BotCommand::listFrom(list))
            if (command.botId == _request.userId)
                mine.append(command);
    } catch (const std::exception&) {
    }
    // An empty result does not overwrite commands that are already shown, and saves a rebuild.
    if (mine.isEmpty())
        co_return;
    _botCommands = mine;
    rebuild();
}

QCoro::Task<> UserProfileDialog::addFriend() {
    // The request is addressed by username. Without one there is nothing to send, and the click
    // has no effect.
    const QString username = valueText(_profile, "username");
    if (username.isEmpty())
        co_return;
    co_await sendRequestAndClose(username, true);
}

// Sends the request and handles the three answers: accepted, refused because the viewer has
// blocked this person, refused for another reason. offerUnblock limits the second case to one
// round: addFriend() passes true, handleBlockedByYou() passes false, so a second refusal of that
// kind is shown as an error.
QCoro::Task<> UserProfileDialog::sendRequestAndClose(QString username, bool offerUnblock) {
    StillShown shown(this);
    QCoro::Task<std::optional<ApiException>> sending = _store.sendRequest(username, _request.userId);
    const std::optional<ApiException> refusal = co_await std::move(sending);
    if (!shown)
        co_return;
    if (!refusal) {
        accept();
        notice(QStringLiteral("invite_sent"));
    } else if (refusal->code == u"BLOCKED_BY_YOU" && offerUnblock) {
        // Awaited and not spawned, so the whole exchange remains one chain under the task that
        // runAction() started.
        co_await handleBlockedByYou(username);
    } else {
        showTransientNotice(profileText("error_prefix") + QStringLiteral(": ") + refusal->error);
    }
}

QCoro::Task<> UserProfileDialog::handleBlockedByYou(QString username) {
    StillShown shown(this);
    QString text = profileText("unblock_and_add_confirm");
    // The translated sentence has a {name} placeholder, which is filled here by hand.
    text.replace(QStringLiteral("{name}"), username);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("unblock_and_add"), profileText("unblock_and_add_title"),
                                  text, profileText("cancel"), profileText("unblock_and_add_cta"), true});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    QCoro::Task<bool> unblocking = _store.unblock(_request.userId);
    const bool unblocked = co_await std::move(unblocking);
    if (!shown)
        co_return;
    // Without the unblocking a new request would be refused in the same way, so it is not sent.
    if (!unblocked) {
        notice(QStringLiteral("unblock_failed"));
        co_return;
    }
    // Sent once more exactly as the first time; a second refusal is reported as it comes.
    co_await sendRequestAndClose(username, false);
}

QCoro::Task<> UserProfileDialog::cancelOutgoing() {
    // The store cancels by the request's own id, not by the user's, so the request is looked up
    // first. If it is gone by now, for instance because it was answered, there is nothing to
    // cancel.
    const std::optional<Friend> request = _store.outgoingTo(_request.userId);
    if (!request)
        co_return;
    StillShown shown(this);
    QCoro::Task<bool> cancelling = _store.cancel(request->id);
    const bool ok = co_await std::move(cancelling);
    // Success says nothing here and leaves the view to the store's change signal; the profile
    // stays open.
    if (shown && !ok)
        notice(QStringLiteral("action_failed"));
}

QCoro::Task<> UserProfileDialog::acceptIncoming() {
    // Mirrors cancelOutgoing() for the other direction: the request is found by its sender and
    // accepted by its own id.
    const std::optional<Friend> request = _store.incomingFrom(_request.userId);
    if (!request)
        co_return;
    StillShown shown(this);
    QCoro::Task<bool> accepting = _store.accept(request->id);
    const bool ok = co_await std::move(accepting);
    if (shown && !ok)
        notice(QStringLiteral("action_failed"));
}

// Asks first; none when the answer was no or the profile went meanwhile, else how `run` went.
QCoro::Task<std::optional<bool>> UserProfileDialog::askThenRun(ConfirmQuestion question,
                                                               std::function<QCoro::Task<bool>()> run) {
    StillShown shown(this);
    QCoro::Task<bool> asking = ConfirmDialog::ask(this, std::move(question));
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return std::nullopt;
    // run is called only after a yes. It is a by-value parameter and so lives in this coroutine's
    // frame until the end, which keeps the captures of a lambda that is itself a coroutine alive
    // during the wait; removeBotFromServer() passes such a lambda.
    QCoro::Task<bool> running = run();
    const bool ok = co_await std::move(running);
    // The action itself may have gone through by now. None tells the caller just that this dialog
    // can no longer be used.
    if (!shown)
        co_return std::nullopt;
    co_return ok;
}

QCoro::Task<> UserProfileDialog::confirmRemoveFriend() {
    QCoro::Task<std::optional<bool>> removing =
        askThenRun({QStringLiteral("remove_friend"), profileText("remove_friend"),
                    profileText("remove_friend_confirm") + u' ' + displayName(QString()) + u'?',
                    profileText("cancel"), profileText("remove_friend"), true},
                   [this] { return _store.remove(_request.userId); });
    const std::optional<bool> ok = co_await std::move(removing);
    // None also stands for a dialog that is gone, so this test has to come before accept(),
    // notice() or any other use of this.
    if (!ok)
        co_return;
    if (*ok)
        accept();
    else
        notice(QStringLiteral("action_failed"));
}

// Unblocks without a question, unlike blocking and removing, which can be declined first.
QCoro::Task<> UserProfileDialog::unblockOnly() {
    StillShown shown(this);
    QCoro::Task<bool> unblocking = _store.unblock(_request.userId);
    const bool ok = co_await std::move(unblocking);
    if (shown && !ok)
        notice(QStringLiteral("unblock_failed"));
}

QCoro::Task<> UserProfileDialog::confirmBlock() {
    QCoro::Task<std::optional<bool>> blocking =
        askThenRun({QStringLiteral("block_user"), profileText("block_user"),
                    profileText("block_user_confirm") + u' ' + displayName(QString()) + u'?',
                    profileText("cancel"), profileText("block_user"), true},
                   [this] { return _store.block(_request.userId); });
    const std::optional<bool> ok = co_await std::move(blocking);
    // Goes on only after a completed block; this test also covers a declined question and a dialog
    // that has gone.
    if (ok != true)
        co_return;
    notice(QStringLiteral("user_blocked"));
    accept();
}

QCoro::Task<> UserProfileDialog::kickFromServer() {
    // Read before the question, so the sentence has a name even for a profile that did not load;
    // it then says the text for unknown.
    const QString name = displayName(profileText("unknown"));
    QCoro::Task<std::optional<bool>> kicking = askThenRun(
        {QStringLiteral("kick"), profileText("kick"), profileText("kick_confirm") + u' ' + name + u'?',
         profileText("cancel"), profileText("kick"), true},
        [this] { return ModerationService::instance().kickMember(_request.userId); });
    const std::optional<bool> ok = co_await std::move(kicking);
    if (!ok)
        co_return;
    if (*ok)
        accept();
    else
        notice(QStringLiteral("action_failed"));
}

QCoro::Task<> UserProfileDialog::banFromServer() {
    PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    // runAction() starts this without looking at the seam, so the check is made here, before the
    // call. The installed function asks its own questions and returns whether the ban took place,
    // so askThenRun() is not used.
    if (!seams.ban)
        co_return;
    StillShown shown(this);
    QCoro::Task<bool> banning = seams.ban(this, displayName(profileText("unknown")), _request.userId);
    const bool banned = co_await std::move(banning);
    if (shown && banned)
        accept();
}

// The chosen mask goes to the server; the panel keeps the mask read when the profile opened.
QCoro::Task<> UserProfileDialog::editBotPermissions() {
    PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    if (!seams.botPermissions)
        co_return;
    StillShown shown(this);
    QString name = valueText(_profile, "display_name");
    if (name.isEmpty())
        name = valueText(_profile, "username");
    // Falls back to the id, so the dialog has something to name the bot by even when the profile
    // map holds no name.
    if (name.isEmpty())
        name = _request.userId;
    // Gets both masks from the bot's row: the permissions the bot asked for and those it holds
    // now.
    QCoro::Task<std::optional<BotPermissionsChoice>> choosing =
        seams.botPermissions(this, name, _botRequestedPermissions, _botPermissions);
    const std::optional<BotPermissionsChoice> chosen = co_await std::move(choosing);
    // Without a mask there is nothing to set: sending 0 would take every right away.
    if (!shown || !chosen || !chosen->mask)
        co_return;
    // Stays false when there is no community address, so that case ends in the same failure notice
    // as a refused save.
    bool ok = false;
    const QString url = ApiConfig::instance().currentCommunityBaseUrl();
    if (!url.isEmpty()) {
        QCoro::Task<bool> saving =
            BotService::instance().setBotPermissions(url, _request.userId, *chosen->mask);
        ok = co_await std::move(saving);
    }
    if (shown)
        notice(ok ? QStringLiteral("bot_updated") : QStringLiteral("action_failed"));
}

QCoro::Task<> UserProfileDialog::removeBotFromServer() {
    // Without the community's address there is nobody to ask: that is a failure too.
    QCoro::Task<std::optional<bool>> removing = askThenRun(
        {QStringLiteral("remove_bot"), profileText("bot_remove_from_server"),
         profileText("bot_remove_from_server_confirm"), profileText("cancel"), profileText("remove"), true},
        [this]() -> QCoro::Task<bool> {
            // The address is read after the yes, not when the question opens, so the community
            // current at that moment is the one asked.
            const QString url = ApiConfig::instance().currentCommunityBaseUrl();
            if (url.isEmpty())
                co_return false;
            QCoro::Task<bool> uninstalling = BotService::instance().uninstallBot(url, _request.userId);
            co_return co_await std::move(uninstalling);
        });
    const std::optional<bool> ok = co_await std::move(removing);
    if (!ok)
        co_return;
    // Both outcomes get a notice, but only a removal closes the profile; after a failure it stays
    // open for another try.
    notice(*ok ? QStringLiteral("bot_removed_from_server") : QStringLiteral("action_failed"));
    if (*ok)
        accept();
}

// Opens the profile over the window of context, as a sheet on a narrow screen and as a
// centred-size dialog otherwise. It returns at once; the pointer is good only until the dialog
// closes, because closing deletes it.
UserProfileDialog* showUserProfile(QWidget* context, UserProfileRequest request) {
    // A null context gives a dialog without a parent, sized as if the window were 800 high.
    QWidget* window = context ? context->window() : nullptr;
    const bool sheet = isNarrowScreen(context);
    auto* dialog = new UserProfileDialog(std::move(request), sheet, nullptr, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks the window it belongs to, not the application's other windows.
    dialog->setWindowModality(Qt::WindowModal);
    const double windowWidth = windowWidthOf(context);
    const int windowHeight = window ? window->height() : 800;
    if (sheet) {
        dialog->setFixedWidth(int(windowWidth));
        // A sheet takes 90 percent of the height and sits on the window's bottom edge: in a window
        // 800 high it is 720 high and starts at 80.
        dialog->setMaximumHeight(int(windowHeight * 0.9));
        dialog->resize(int(windowWidth), int(windowHeight * 0.9));
        if (window)
            dialog->move(window->mapToGlobal(QPoint(0, windowHeight - dialog->height())));
    } else {
        dialog->setFixedWidth(int(clampDialogWidth(windowWidth, 400)));
        // A window 600 high gives 540, while one 900 high would give 810 and is held at 640.
        dialog->setMaximumHeight(std::clamp(int(windowHeight * 0.9), 0, 640));
        // The dialog opens at its greatest height, so content that arrives later does not need to
        // enlarge it.
        dialog->resize(dialog->width(), dialog->maximumHeight());
    }
    dialog->show();
    return dialog;
}

} // namespace belmiq

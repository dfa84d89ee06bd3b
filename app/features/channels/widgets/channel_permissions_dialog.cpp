/*
 * Edits the permission overrides of one channel, per role and, unless the channel is public, per
 * member. Loading fills _overrides, from which the role and member lists take their ticks;
 * clicking a role copies its masks into _editing, which the editor pane draws. A toggle or a tick
 * computes a new allow and deny pair, sends it to the role service and then loads the overrides
 * again. List rebuilds run with _refreshing set, so that items changed by code are not taken for
 * ticks by the user. The network steps are coroutines, which check that the dialog is still there
 * after waiting and before they touch it again.
 */
#include "features/channels/widgets/channel_permissions_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/role_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/channels/widgets/channel_prompts.h"
#include "features/servers/providers/server_providers.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

namespace {

// Built on the first call and shared afterwards, hence the const reference. The order here is the
// order of the rows in the editor, and the last field is the group that channelPermissionRows
// filters by.
const QList<ChannelPermissionInfo>& overridablePermissionTable() {
    static const QList<ChannelPermissionInfo> table = {
        {1, QStringLiteral("View Channels"), QStringLiteral("View this channel"), QStringLiteral("Text")},
        {2, QStringLiteral("Send Messages"), QStringLiteral("Send messages in this channel"), QStringLiteral("Text")},
        {4, QStringLiteral("Manage Messages"), QStringLiteral("Delete messages from other members"), QStringLiteral("Text")},
        {8, QStringLiteral("Manage Channels"), QStringLiteral("Edit this channel"), QStringLiteral("Text")},
        {8192, QStringLiteral("Attach Files"), QStringLiteral("Upload files and images in this channel"),
         QStringLiteral("Text")},
        {128, QStringLiteral("Connect"), QStringLiteral("Join this voice channel"), QStringLiteral("Voice")},
        {256, QStringLiteral("Speak"), QStringLiteral("Speak in this voice channel"), QStringLiteral("Voice")},
        {16384, QStringLiteral("Stream"), QStringLiteral("Share screen in this voice channel"), QStringLiteral("Voice")},
        {32768, QStringLiteral("Use Camera"), QStringLiteral("Use camera in this voice channel"), QStringLiteral("Voice")},
        {512, QStringLiteral("Mute Members"), QStringLiteral("Mute members in this voice channel"), QStringLiteral("Voice")},
        {1024, QStringLiteral("Deafen Members"), QStringLiteral("Deafen members in this voice channel"),
         QStringLiteral("Voice")},
    };
    return table;
}

QLabel* permissionsText(const QString& text, int size, QColor (*colour)(), bool italic = false) {
    QLabel* label = channelText(text, size, QFont::Normal, colour);
    QFont font = label->font();
    font.setItalic(italic);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Three square buttons: allow, inherit, deny; the current one filled in its colour.
class TriStateToggle : public QWidget {
public:
    // Keeps no state of its own: a click just reports the chosen state, and the colours are fixed
    // here at construction. The new state becomes visible when refreshEditor builds a fresh toggle
    // in place of this one.
    TriStateToggle(const QString& name, PermState state, std::function<void(PermState)> onChanged) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        const struct {
            PermState state;
            const char* part;
            ChannelIcon icon;
            QColor colour;
        } buttons[] = {{PermState::allow, "allow", ChannelIcon::check, AppColors::success()},
                       {PermState::inherit, "inherit", ChannelIcon::dash, AppColors::textSecondary()},
                       {PermState::deny, "deny", ChannelIcon::close, AppColors::danger()}};
        for (const auto& button : buttons) {
            auto* box = new QToolButton;
            // The name is the caller's prefix plus the part, so the row for bit 2 gets
            // permission_2_allow, permission_2_inherit and permission_2_deny.
            box->setObjectName(name + QLatin1Char('_') + QLatin1String(button.part));
            box->setFixedSize(28, 28);
            box->setCheckable(true);
            box->setChecked(button.state == state);
            box->setCursor(Qt::PointingHandCursor);
            const bool on = button.state == state;
            QColor fill = button.colour;
            fill.setAlphaF(0.3);
            box->setIcon(channelIcon(button.icon, on ? button.colour : AppColors::onSurface38(), 16));
            // HexArgb keeps the alpha of 0.3 in the style sheet; the plain name() of a colour
            // drops it and the fill would come out opaque.
            box->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; }")
                                   .arg(on ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"),
                                        (on ? button.colour : AppColors::onSurface12()).name(QColor::HexArgb)));
            // Also the current one: the same masks are then written again.
            connect(box, &QToolButton::clicked, this, [onChanged, state = button.state] { onChanged(state); });
            row->addWidget(box);
        }
    }
};

// In logical pixels. The member list uses it as its icon size too, so pictures are shown at the
// size they were painted.
constexpr int kMemberAvatarSize = 28;

// The role and member lists: airy rows on the dialog's own background.
void styleOverrideTargets(QListWidget* list) {
    list->setSpacing(1);
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                       "QListWidget::item { padding: 7px 6px; border-radius: 6px; color: %1; }"
                       "QListWidget::item:hover { background: %2; }"
                       "QListWidget::item:selected { background: %3; color: %1; }"
                       "QListWidget::indicator { width: 14px; height: 14px; border-radius: 4px;"
                       " border: 1.5px solid %4; background: transparent; }"
                       "QListWidget::indicator:checked { border-color: %5; background: %5; }")
            .arg(AppColors::onSurface().name(), AppColors::hover().name(QColor::HexArgb),
                 AppColors::selected().name(QColor::HexArgb), AppColors::textSecondary().name(),
                 AppColors::primary().name()));
}

// The member's picture in a circle, or the initial of the name ("?" for none) until it loads,
// wearing their hat and weapon; an icon has no room beyond its square, so the avatar shrinks.
QIcon memberAvatarIcon(const Member& member, const QString& name, qreal pixelRatio) {
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 56 by 56 pixels, while the painter still works in a square of 28.
    QPixmap picture(QSize(kMemberAvatarSize, kMemberAvatarSize) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    // A new pixmap has undefined content, so it is cleared before anything is painted around the
    // circle.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    UserAvatarSpec spec;
    spec.name = name;
    spec.radius = kMemberAvatarSize / 2.0;
    // An empty address counts as none: avatarUrl then stays unset.
    const std::optional<QString> url = member.effectiveAvatarUrl();
    if (url && !url->isEmpty())
        spec.avatarUrl = url;
    UserAvatar::dress(spec, member.userId, member.wornHat());
    spec.fitCosmetics = true;
    UserAvatar::paint(p, QPointF(0, 0), spec, ImageStore::instance());
    return QIcon(picture);
}

} // namespace

// Picks the rows by channel type: voice gets all 11, text the 5 of the Text group, and any other
// type the 6 of the Voice group plus the one for kViewChannels.
QList<ChannelPermissionInfo> channelPermissionRows(const QString& type) {
    QList<ChannelPermissionInfo> rows;
    for (const ChannelPermissionInfo& info : overridablePermissionTable()) {
        const bool shown = type == u"voice"  ? true
                           : type == u"text" ? info.group == u"Text"
                                             : info.bit == ChannelPermissionsDialog::kViewChannels || info.group == u"Voice";
        if (shown)
            rows.append(info);
    }
    return rows;
}

// Clears the bit in both masks before setting it in at most one, so the result never allows and
// denies the same bit; inherit simply leaves it cleared. With allow 3 and deny 4, choosing allow
// for bit 4 gives allow 7 and deny 0. The object itself is unchanged.
OverrideMasks OverrideMasks::with(qint64 bit, PermState state) const {
    OverrideMasks next{allow & ~bit, deny & ~bit};
    if (state == PermState::allow)
        next.allow |= bit;
    else if (state == PermState::deny)
        next.deny |= bit;
    return next;
}

// Allow is tested first, so a bit that a stored override holds in both masks reads as allow.
PermState OverrideMasks::stateOf(qint64 bit) const {
    if (allow & bit)
        return PermState::allow;
    return deny & bit ? PermState::deny : PermState::inherit;
}

// Builds the widgets first and starts the loading last. The content stays hidden behind the
// spinner until the first loadOverrides has finished. The widgets made in the initializer list
// have no parent yet; they get one when they are put into a layout or a tab.
ChannelPermissionsDialog::ChannelPermissionsDialog(Channel channel, Server server, RoleService& roles,
                                                   ServerProviders& providers, QWidget* parent)
    : QDialog(parent), _channel(std::move(channel)), _server(std::move(server)), _roles(roles), _providers(providers),
      _spinner(new QProgressBar), _roleContent(new QWidget), _roleList(new QListWidget), _backRow(new QWidget),
      _backLabel(new QLabel), _editorPane(new QWidget), _editorRows(new QVBoxLayout) {
    setObjectName(QStringLiteral("channel_permissions_dialog"));
    setModal(true);
    const QString title = l10n::tr(QStringLiteral("permissions")) + QStringLiteral(": #") + _channel.name;
    setWindowTitle(title);
    // At most 600 square; over a window narrower than that, up to 88 % of its height.
    const QSize area = parent ? parent->window()->size() : QSize(kMaxSide, kMaxSide);
    // A window of 400 by 500 gives 440, and the dialog then opens 440 high instead of 560. Without
    // a parent the full square is allowed.
    const int maxHeight = area.width() < kMaxSide ? int(area.height() * 0.88) : kMaxSide;
    setMaximumSize(kMaxSide, maxHeight);
    resize(kMaxSide, std::min(560, maxHeight));

    QLabel* heading = channelText(title, 17, QFont::Bold, &AppColors::onSurface);
    QToolButton* close = channelCloseButton(QStringLiteral("channel_permissions_close"), l10n::tr(QStringLiteral("close")));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto* header = new QHBoxLayout;
    header->addWidget(heading, 1);
    header->addWidget(close);

    // An empty range makes the progress bar a busy indicator without a percentage.
    _spinner->setRange(0, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(_spinner);
    buildRoleContent();
    // On a public channel neither the tabs nor the member list is created, which is why
    // loadOverrides and refreshMembers test those pointers before using them.
    if (isRestricted()) {
        _tabs = new QTabWidget;
        _tabs->setObjectName(QStringLiteral("channel_permissions_tabs"));
        _tabs->addTab(_roleContent, l10n::tr(QStringLiteral("roles")));
        _tabs->addTab(buildMembersTab(), l10n::tr(QStringLiteral("add_members")));
        _tabs->hide();
        column->addWidget(_tabs, 1);
    } else {
        _roleContent->hide();
        column->addWidget(_roleContent, 1);
    }

    // Role changes that arrive while the dialog is open rebuild the list too, and the selection
    // survives because it is kept as an id.
    connect(&_providers.roles(), &ProviderBase::changed, this, &ChannelPermissionsDialog::refreshRoles);
    spawn(loadOverrides(), this, QStringLiteral("loading channel overrides"));
    // Runs from the event loop, after the constructor has returned and with refreshRoles already
    // connected.
    QTimer::singleShot(0, this, [this] { _providers.roles().refresh(); });
}

// Any visibility other than exactly "public" counts as restricted, an unknown one included.
bool ChannelPermissionsDialog::isRestricted() const {
    return _channel.visibility != u"public";
}

// Type and id must both match, so a member is not mistaken for a role with the same id. The result
// is a copy and stays valid when loadOverrides replaces _overrides.
std::optional<PermissionOverride> ChannelPermissionsDialog::overrideOf(const QString& targetType,
                                                                       const QString& targetId) const {
    for (const PermissionOverride& each : _overrides)
        if (each.targetType == targetType && each.targetId == targetId)
            return each;
    return std::nullopt;
}

// Highest position first; roles with equal positions keep the provider's order. Before the
// provider has a value this is an empty list. The sorting is done on a local list.
QList<Role> ChannelPermissionsDialog::sortedRoles() const {
    QList<Role> roles = _providers.roles().value().value_or(QList<Role>());
    std::stable_sort(roles.begin(), roles.end(), [](const Role& a, const Role& b) { return a.position > b.position; });
    return roles;
}

// Fills the _roleContent made by the constructor: the role list on the left, the editor on the
// right. placePanes decides later which of the two is visible.
QWidget* ChannelPermissionsDialog::buildRoleContent() {
    _roleList->setObjectName(QStringLiteral("channel_permissions_roles"));
    _roleList->setFixedWidth(180);
    styleOverrideTargets(_roleList);
    connect(_roleList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectRole(item->data(Qt::UserRole).toString()); });
    // Qt emits itemChanged for every change of an item's data, not just for a tick. Without the
    // _refreshing test, filling the list would send an access change for the items being set up.
    connect(_roleList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (_refreshing)
            return;
        spawn(setAccess(QStringLiteral("role"), item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked),
              this, QStringLiteral("changing who sees a channel"));
    });

    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("channel_permissions_back"));
    back->setText(QStringLiteral("←"));
    back->setAutoRaise(true);
    // Dropping the selection is what brings the role list back in the narrow layout; the masks
    // being edited belong to that role and go with it.
    connect(back, &QToolButton::clicked, this, [this] {
        _selectedRoleId.reset();
        _editing = {};
        showSelection();
    });
    auto* backLine = new QHBoxLayout(_backRow);
    backLine->setContentsMargins(0, 0, 0, 0);
    backLine->addWidget(back);
    backLine->addWidget(_backLabel, 1);

    _editorPane->setObjectName(QStringLiteral("channel_permissions_editor"));
    _editorRows->setContentsMargins(12, 0, 10, 0);
    _editorRows->setSpacing(6);
    auto* editorBody = new QWidget;
    // The layout was created without a parent; from here on editorBody owns it, and the rows that
    // refreshEditor adds become children of editorBody.
    editorBody->setLayout(_editorRows);
    QScrollArea* scroll = channelScroller(editorBody);
    auto* editorColumn = new QVBoxLayout(_editorPane);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->addWidget(_backRow);
    editorColumn->addWidget(scroll, 1);

    auto* panes = new QHBoxLayout(_roleContent);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->addWidget(_roleList);
    panes->addWidget(_editorPane, 1);
    // Nothing is selected yet, so this first call puts in the hint to select a role.
    refreshEditor();
    return _roleContent;
}

QWidget* ChannelPermissionsDialog::buildMembersTab() {
    auto* tab = new QWidget;
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("channel_permissions_member_search"));
    search->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    // Each edit of the search text rebuilds the list. The ticks come from _overrides again, so
    // hiding a member by the filter loses nothing.
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _memberQuery = text;
        refreshMembers();
    });
    _memberList = new QListWidget;
    _memberList->setObjectName(QStringLiteral("channel_permissions_members"));
    _memberList->setIconSize(QSize(kMemberAvatarSize, kMemberAvatarSize));
    styleOverrideTargets(_memberList);
    // A picture that arrived replaces its initial.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this,
            &ChannelPermissionsDialog::repaintMemberAvatars);
    // The same guard as for the roles; here the target type is member and the id is a user id.
    connect(_memberList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (_refreshing)
            return;
        spawn(setAccess(QStringLiteral("member"), item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked),
              this, QStringLiteral("changing who sees a channel"));
    });
    auto* column = new QVBoxLayout(tab);
    column->addWidget(search);
    column->addWidget(_memberList, 1);
    Provider<QList<Member>>& members = _providers.members().at(_server.id);
    // Connected before ensure(), so that a change signalled during that call also reaches
    // refreshMembers.
    connect(&members, &ProviderBase::changed, this, &ChannelPermissionsDialog::refreshMembers);
    members.ensure();
    return tab;
}

// Rebuilds the list from the provider's roles and the loaded overrides. The guard is held for the
// whole function and puts the former value back on every way out. Since clear() drops the selected
// row, showSelection has to follow.
void ChannelPermissionsDialog::refreshRoles() {
    const QScopedValueRollback<bool> quiet(_refreshing, true);
    _roleList->clear();
    for (const Role& role : sortedRoles()) {
        auto* item = new QListWidgetItem(role.name, _roleList);
        item->setData(Qt::UserRole, role.id);
        // Qt draws a box once an item has a check state, so on a public channel the roles are
        // plain rows for selecting.
        if (isRestricted()) {
            const std::optional<PermissionOverride> found = overrideOf(QStringLiteral("role"), role.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A tick stands for an explicit allow of kViewChannels; inherit and deny both show as
            // unticked.
            item->setCheckState(found && (found->allow & kViewChannels) ? Qt::Checked : Qt::Unchecked);
        }
    }
    showSelection();
}

// Brings the list, the editor and the panes in line with _selectedRoleId, so callers set that and
// _editing first. An empty selection equals no id and thus deselects every row. Selecting by code
// emits no itemClicked, so this does not lead back into selectRole.
void ChannelPermissionsDialog::showSelection() {
    for (int i = 0; i < _roleList->count(); ++i)
        _roleList->item(i)->setSelected(_selectedRoleId == _roleList->item(i)->data(Qt::UserRole).toString());
    refreshEditor();
    placePanes();
}

// Called after each load of the overrides, also on a public channel, where there is no member list
// to fill.
void ChannelPermissionsDialog::refreshMembers() {
    if (!_memberList)
        return;
    const QScopedValueRollback<bool> quiet(_refreshing, true);
    _memberList->clear();
    const std::optional<QList<Member>>& members = _providers.members().at(_server.id).value();
    for (const Member& member : members.value_or(QList<Member>())) {
        const QString name = member.effectiveName();
        // Matches any part of the shown name without regard to case: "an" finds "Anna" and
        // "Johan". An empty query keeps everyone.
        if (!_memberQuery.isEmpty() && !name.toLower().contains(_memberQuery.toLower()))
            continue;
        auto* item =
            new QListWidgetItem(memberAvatarIcon(member, name, devicePixelRatioF()), name, _memberList);
        item->setData(Qt::UserRole, member.userId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const std::optional<PermissionOverride> found = overrideOf(QStringLiteral("member"), member.userId);
        item->setCheckState(found && (found->allow & kViewChannels) ? Qt::Checked : Qt::Unchecked);
    }
}

// Runs whenever the image store reports a picture. It swaps the icons in place instead of
// rebuilding the list, which keeps the rows, their ticks and the scroll position.
void ChannelPermissionsDialog::repaintMemberAvatars() {
    if (!_memberList || _memberList->count() == 0)
        return;
    // Holds pointers into the provider's list, so it must not outlive this call.
    QHash<QString, const Member*> byUser;
    const std::optional<QList<Member>>& members = _providers.members().at(_server.id).value();
    if (!members)
        return;
    for (const Member& member : *members)
        byUser.insert(member.userId, &member);
    // A new icon is an item change too: it must not read as a tick.
    const QScopedValueRollback<bool> quiet(_refreshing, true);
    for (int i = 0; i < _memberList->count(); ++i) {
        QListWidgetItem* item = _memberList->item(i);
        // For an id that is no longer among the members the lookup gives null, and the row keeps
        // its old icon.
        if (const Member* member = byUser.value(item->data(Qt::UserRole).toString()))
            item->setIcon(memberAvatarIcon(*member, item->text(), devicePixelRatioF()));
    }
}

// Makes _editing the working copy of the role's stored masks; a role without an override starts
// from default masks. Later toggles build on this copy, and a reload of the overrides does not
// replace it.
void ChannelPermissionsDialog::selectRole(const QString& roleId) {
    _selectedRoleId = roleId;
    const std::optional<PermissionOverride> found = overrideOf(QStringLiteral("role"), roleId);
    _editing = found ? OverrideMasks{found->allow, found->deny} : OverrideMasks{};
    showSelection();
}

// Rebuilds the pane from _selectedRoleId, _editing and the provider's roles. It sends nothing
// itself; the toggles it creates do that through setPermission.
void ChannelPermissionsDialog::refreshEditor() {
    while (QLayoutItem* item = _editorRows->takeAt(0)) {
        // A row may be the one whose toggle is being pressed: it goes once that press is over.
        if (QWidget* row = item->widget()) {
            row->hide();
            // Detached at once, so that the old row is not found under the editor by the same
            // object name as its successor while it waits to be deleted.
            row->setParent(nullptr);
            row->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, so both are dealt with separately.
        // A stretch has no widget, and deleting the item is enough.
        delete item;
    }
    if (!_selectedRoleId) {
        _editorRows->addWidget(permissionsText(l10n::tr(QStringLiteral("select_role")), 13, &AppColors::textSecondary));
        _editorRows->addStretch(1);
        return;
    }
    const QList<Role> roles = sortedRoles();
    const auto role = std::find_if(roles.begin(), roles.end(), [&](const Role& each) { return each.id == *_selectedRoleId; });
    _backLabel->setText(role != roles.end() ? role->name : QString());
    // What the role grants by itself, before this channel's override. It is 0 when the role is
    // gone from the provider's list; the hint above the rows and the remarks beside the names are
    // then left out.
    const qint64 base = role != roles.end() ? role->permissions : 0;
    if (base != 0)
        _editorRows->addWidget(
            permissionsText(l10n::tr(QStringLiteral("inherited_from_role")), 11, &AppColors::textSecondary, true));
    for (const ChannelPermissionInfo& info : channelPermissionRows(_channel.type)) {
        const PermState state = _editing.stateOf(info.bit);
        // The title is shown as rich text because of the coloured remark, so the plain parts are
        // escaped first.
        QString name = info.name.toHtmlEscaped();
        if (state == PermState::inherit && base != 0) {
            // Tells what inherit amounts to for this role. kAdministrator counts as allowed on
            // every row. With a base of 3 that does not contain that bit, the rows for 1 and 2 say
            // allowed and the row for 4 says denied.
            const bool allowed = (base & kAdministrator) || (base & info.bit);
            name += QStringLiteral(" <span style=\"color: %1\">(%2)</span>")
                        .arg((allowed ? AppColors::success() : AppColors::danger()).name(),
                             l10n::tr(allowed ? QStringLiteral("allowed") : QStringLiteral("denied")).toHtmlEscaped());
        }
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("permission_%1").arg(info.bit));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* title = permissionsText(name, 14, &AppColors::onSurface);
        title->setObjectName(QStringLiteral("permission_%1_name").arg(info.bit));
        title->setTextFormat(Qt::RichText);
        texts->addWidget(title);
        texts->addWidget(permissionsText(info.description, 12, &AppColors::textSecondary));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->addLayout(texts, 1);
        // The callback holds copies of the role id and the bit: the selection may change while the
        // toggle exists, and info belongs to a list that is gone after the loop.
        line->addWidget(new TriStateToggle(QStringLiteral("permission_%1").arg(info.bit), state,
                                           [this, roleId = *_selectedRoleId, bit = info.bit](PermState chosen) {
                                               spawn(setPermission(roleId, bit, chosen), this,
                                                     QStringLiteral("changing a channel permission"));
                                           }));
        _editorRows->addWidget(row);
    }
    // Takes up the spare height, so that the rows stay together at the top.
    _editorRows->addStretch(1);
}

void ChannelPermissionsDialog::placePanes() {
    // Hidden content may not have its real width yet, so it is treated as wide. In the narrow
    // layout the list shows while no role is selected and the editor once one is; the back row
    // exists for that second case.
    const bool wide = _roleContent->width() >= kTwoPaneWidth || !_roleContent->isVisible();
    _roleList->setVisible(wide || !_selectedRoleId);
    _editorPane->setVisible(wide || _selectedRoleId.has_value());
    _backRow->setVisible(!wide && _selectedRoleId.has_value());
    _roleList->setFixedWidth(wide ? 180 : QWIDGETSIZE_MAX);
    if (!wide)
        _roleList->setMaximumWidth(QWIDGETSIZE_MAX);
}

void ChannelPermissionsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Crossing kTwoPaneWidth while resizing switches between one pane and two.
    placePanes();
}

// Fetches the overrides and redraws both lists from them; used for the first load and again after
// each change.
QCoro::Task<> ChannelPermissionsDialog::loadOverrides() {
    StillShown shown(this);
    QList<PermissionOverride> loaded = co_await _roles.listChannelOverrides(_channel.id);
    // The dialog is deleted when it closes, which can happen during the wait, so no member may be
    // touched before this test.
    if (!shown)
        co_return;
    _overrides = std::move(loaded);
    // True for the first load alone: the spinner gives way to the content. Later loads leave the
    // content visible while they wait.
    if (_loading) {
        _loading = false;
        _spinner->hide();
        (_tabs ? static_cast<QWidget*>(_tabs) : _roleContent)->show();
    }
    // Both lists read their ticks from _overrides, so they are redrawn after it has been replaced.
    refreshRoles();
    refreshMembers();
}

// The parameters are taken by value because the coroutine goes on after the toggle's callback has
// returned.
QCoro::Task<> ChannelPermissionsDialog::setPermission(QString roleId, qint64 bit, PermState state) {
    StillShown shown(this);
    // Only the touched bit changes; the others stay as the override holds them.
    _editing = _editing.with(bit, state);
    // The whole pair is sent, not just the touched bit. With allow 1 and deny 2, pressing allow
    // for bit 2 writes allow 3 and deny 0. Since _editing changes before the wait, a second quick
    // click starts from the first one's result.
    const OverrideMasks written = _editing;
    // Shows the new state before the service has answered. This also replaces the toggle whose
    // click is still being handled.
    refreshEditor();
    const QString targetType = QStringLiteral("role");
    co_await _roles.setChannelOverride(_channel.id, written.allow, written.deny, roleId, targetType);
    if (shown)
        co_await loadOverrides();
}

QCoro::Task<> ChannelPermissionsDialog::setAccess(QString targetType, QString targetId, bool granted) {
    StillShown shown(this);
    const bool editing = targetType == u"role" && _selectedRoleId == targetId;
    const std::optional<PermissionOverride> found = overrideOf(targetType, targetId);
    // For the role open in the editor the working copy is the starting point, because it may hold
    // toggles that the loaded overrides do not show yet. Other targets start from their stored
    // override or from default masks.
    const OverrideMasks held = editing ? _editing : found ? OverrideMasks{found->allow, found->deny} : OverrideMasks{};
    // Seeing the channel is the View bit alone: the other bits of the override are kept.
    const OverrideMasks next = held.with(kViewChannels, granted ? PermState::allow : PermState::inherit);
    if (editing) {
        // Keeps the editor's row for the View bit in step with the tick in the list.
        _editing = next;
        refreshEditor();
    }
    // Unticking leads to inherit, not deny. If that was the last bit held, the override says
    // nothing any more and is deleted; if deny still holds 2, the pair is written with that bit
    // kept. Where no override was found, nothing is sent.
    if (next.allow == 0 && next.deny == 0) {
        if (found)
            co_await _roles.deleteChannelOverride(_channel.id, targetId);
    } else {
        co_await _roles.setChannelOverride(_channel.id, next.allow, next.deny, targetId, targetType);
    }
    // Loading again sets the ticks by what the service now lists.
    if (shown)
        co_await loadOverrides();
}

// Opens the dialog and finishes once openDialogAndWait does. Channel and server are taken by
// value, so the caller's objects need not outlive the wait.
QCoro::Task<> ChannelPermissionsDialog::showFor(QWidget* parent, Channel channel, Server server) {
    // The dialog deletes itself on closing; the QPointer then turns null instead of dangling.
    QPointer<ChannelPermissionsDialog> dialog = new ChannelPermissionsDialog(
        std::move(channel), std::move(server), RoleService::instance(), ServerProviders::instance(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq

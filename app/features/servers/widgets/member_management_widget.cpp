/*
 * Shows a server's members as painted rows and runs the moderation actions chosen from a row's
 * menu. The rows come from the shared members provider: its changed signal, a permissions change,
 * a new search text or a new width leads to showMembers(), which builds the row list afresh. The
 * dots of a row or a context menu request lead to openMenu(), which offers what menuEntriesFor()
 * allows and spawns run() as a coroutine. Actions do not edit the rows themselves: they ask for a
 * reload through refreshMembers(), or just show a notice, and the provider brings the new state
 * back.
 */
#include "features/servers/widgets/member_management_widget.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/member_names.h"
#include "core/models/user_status.h"
#include "core/services/moderation_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/servers/models/member_management_menu.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/widgets/ban_dialog.h"
#include "features/servers/widgets/moderation_list_area.h"
#include "features/servers/widgets/timeout_dialog.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/nickname_dialog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/row_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kAvatarRadius = 10;
constexpr int kPlainRowHeight = 44;
// Room for a second line: the name line starts 10 px down and is 20 px high, and the role chips
// start at 34 px.
constexpr int kRoleRowHeight = 60;
constexpr int kMoreButton = 32;

// What the search looks in: the display name, else the username (the nickname is not searched).
QString searchTextOf(const Member& member) {
    // A member without a profile has no searchable text, so it is listed while the search is empty
    // and drops out as soon as something is typed.
    if (!member.profile)
        return {};
    // A display name that is set but empty counts as missing: "" with the username "Bob" is
    // searched as "bob".
    const QString name = member.profile->displayName && !member.profile->displayName->isEmpty()
                             ? *member.profile->displayName
                             : member.profile->username;
    // Lower case on this side matches the lower-cased _query, which makes the search ignore case.
    return name.toLower();
}

// The square of the dots button, centred vertically at the right of a row. A 400 x 44 row at the
// origin has right() 399 and a centre y of 21, so the square starts at (355, 5). The hotspot and
// the painting both use this function, which keeps the clickable area on the drawn one.
QRect moreBox(const QRect& box) {
    return QRect(box.right() - 12 - kMoreButton, box.center().y() - kMoreButton / 2, kMoreButton,
                 kMoreButton);
}

// Draws the chips from left to right in the order of the list, each as wide as its name plus 12
// px, with 4 px between them. It changes the painter's font, pen and brush without restoring them,
// so the caller has to save and restore around it.
void paintRoleChips(QPainter& painter, const QList<Role>& roles, int left, int top, int right) {
    QFont font = appFont(10);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int x = left;
    for (const Role& role : roles) {
        if (role.name.isEmpty())
            continue;
        // A role colour that Qt cannot parse falls back to the secondary text colour.
        const QColor colour =
            QColor::isValidColorName(role.color) ? QColor(role.color) : AppColors::textSecondary();
        const int width = metrics.horizontalAdvance(role.name) + 12;
        // The first chip that would pass the right edge ends the line; later roles are not tried,
        // even if a shorter one would fit.
        if (x + width > right)
            break;
        QColor fill = colour;
        fill.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRect chip(x, top, width, metrics.height() + 4);
        painter.drawRoundedRect(chip, 4, 4);
        painter.setPen(colour);
        painter.drawText(chip, Qt::AlignCenter, role.name);
        x += width + 4;
    }
}

} // namespace

MemberManagementWidget::MemberManagementWidget(Server server, QWidget* parent)
    : QWidget(parent)
    , _server(std::move(server)) {
    setObjectName(QStringLiteral("member_management"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget;
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 12, 16, 10);
    topColumn->setSpacing(10);
    auto* headerRow = new QHBoxLayout;
    auto* icon = new QLabel;
    QPixmap people(18, 18);
    people.fill(Qt::transparent);
    {
        QPainter painter(&people);
        paintPeopleIcon(painter, PeopleIcon::people, QRectF(0, 0, 18, 18), AppColors::textSecondary());
    }
    icon->setPixmap(people);
    headerRow->addWidget(icon);
    _header = new QLabel;
    _header->setObjectName(QStringLiteral("members_header"));
    QFont headerFont = appFont(13);
    headerFont.setWeight(QFont::Medium);
    _header->setFont(headerFont);
    headerRow->addWidget(_header, 1);
    topColumn->addLayout(headerRow);
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("members_search"));
    _search->setPlaceholderText(moderationText("search"));
    _search->setClearButtonEnabled(true);
    // The query is stored because showMembers() also runs for reasons other than typing and must
    // then keep the filter.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _query = text.toLower();
        showMembers();
    });
    topColumn->addWidget(_search);
    column->addWidget(top);
    column->addWidget(settingsDivider());

    _area = new ModerationListArea(
        QStringLiteral("members"),
        moderationEmptyText(QStringLiteral("no_members"), moderationText("no_members"), 14));
    column->addWidget(_area, 1);
    connect(_area->list(), &RowListView::hotspotClicked, this,
            [this](const QString& key, const QString& hotspot) {
                if (hotspot == u"more")
                    openMenu(key, _area->list()->viewport()->mapToGlobal(
                                      _area->list()->hotspotRect(key, hotspot).bottomLeft()));
            });
    connect(_area->list(), &RowListView::contextMenuRequested, this, &MemberManagementWidget::openMenu);
    // Hotspot rectangles are computed for one viewport width, so a new width needs new rows and
    // not just a repaint.
    connect(_area->list(), &RowListView::widthChanged, this, &MemberManagementWidget::showMembers);
    // An image that arrives later needs only a repaint: the paint closures pass ImageStore to the
    // avatar painter on each call, so the rows can stay as they are.
    connect(&ImageStore::instance(), &ImageStore::imageReady, _area->list()->viewport(),
            [this] { _area->list()->viewport()->update(); });

    ServerProviders& providers = ServerProviders::instance();
    Provider<QList<Member>>& members = providers.members().at(_server.id);
    // Connected before ensure(), so that a change raised by the load is not missed. The direct
    // showMembers() call below then draws whatever state the provider is in, even if no signal
    // comes.
    connect(&members, &ProviderBase::changed, this, &MemberManagementWidget::showMembers);
    connect(&providers, &ServerProviders::permissionsChanged, this, &MemberManagementWidget::showMembers);
    members.ensure();
    showMembers();
}

// Gives null both while the list has no value and when no member has this id, so callers need a
// single check.
const Member* MemberManagementWidget::memberById(const QString& userId) const {
    const std::optional<QList<Member>>& members =
        ServerProviders::instance().members().at(_server.id).value();
    if (!members)
        return nullptr;
    for (const Member& member : *members)
        if (member.userId == userId)
            return &member;
    return nullptr;
}

// Combines the viewer's rights, the member's place and whether a role assigner is installed.
// showMembers() uses the result to decide if a row gets the dots, and openMenu() asks again, so
// the menu follows the rights at the time it opens.
QStringList MemberManagementWidget::menuEntriesFor(const Member& member) const {
    const MemberManagementRights rights =
        MemberManagementRights::of(ServerProviders::instance().currentUserPermissions());
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    // Without a current user id the first flag is false for everyone. For the second, either the
    // member's own flag or the server's owner id is enough.
    const MemberRowPlace place{me && *me == member.userId,
                               member.isOwner || member.userId == _server.ownerId};
    return memberManagementEntries(rights, place, bool(PeopleDialogSeams::instance().assignRoles));
}

// Picks one of the area's four pages from the provider's state and, when there are members to
// show, rebuilds the rows.
void MemberManagementWidget::showMembers() {
    Provider<QList<Member>>& provider = ServerProviders::instance().members().at(_server.id);
    const std::optional<QList<Member>>& members = provider.value();
    // The count ignores the search: with 50 members loaded and 3 matching, the header still says
    // 50. Until the list has loaded, the server's own member count stands in.
    _header->setText(l10n::trArgs(
        QStringLiteral("members_unlimited_header"),
        {{QStringLiteral("count"), QString::number(members ? members->size() : _server.memberCount)}}));
    if (!members) {
        // The error page appears only when there is no list at all; a list that is already there
        // stays visible even if the provider holds an error.
        if (!provider.error().isEmpty())
            _area->showError(QStringLiteral("Error: ") + provider.error());
        else
            _area->showLoading();
        return;
    }
    const int width = _area->list()->viewport()->width();
    QList<ListRow> rows;
    for (const Member& member : *members) {
        if (!_query.isEmpty() && !searchTextOf(member).contains(_query))
            continue;
        const bool hasMenu = !menuEntriesFor(member).isEmpty();
        ListRow row;
        row.key = member.userId;
        row.height = member.roles.isEmpty() ? kPlainRowHeight : kRoleRowHeight;
        row.clickable = false;
        // The hotspot is given for a row at the origin, with the row's own height, so the height
        // has to be set first.
        if (hasMenu)
            row.hotspots = {RowHotspot{QStringLiteral("more"), moreBox(QRect(0, 0, width, row.height)),
                                       moderationText("more_options")}};
        const QString name = memberProfileName(member);
        const QString nickname = member.nickname.value_or(QString());
        const bool owner = member.isOwner || member.userId == _server.ownerId;
        UserAvatarSpec avatar;
        avatar.name = name;
        avatar.radius = kAvatarRadius;
        avatar.avatarUrl = member.effectiveAvatarUrl();
        UserAvatar::dress(avatar, member.userId, member.wornHat());
        if (member.profile)
            avatar.status = getActualUserStatus(*member.profile);
        // A separate copy lets the closure below capture just the roles instead of the whole
        // member.
        const QList<Role> roles = member.roles;
        // Captured by value, because the closure is called after this loop and its locals are
        // gone, and the provider may hold another list by then.
        row.paint = [=](QPainter& painter, const QRect& box, const ListRowState& state) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            // Without roles the 20 px line is centred: in a 44 px row it starts at 21 - 10 = 11.
            // With roles it moves up to 10 to leave space for the chips.
            const int lineTop = roles.isEmpty() ? box.center().y() - 10 : box.top() + 10;
            UserAvatar::paint(painter, QPointF(box.left() + 16, lineTop), avatar, ImageStore::instance());
            const int left = box.left() + 16 + 2 * kAvatarRadius + 12;
            // Text stops 8 px before the dots, or before the row's edge if there is no menu. In a
            // 400 px row that is 347 or 391.
            const int right = (hasMenu ? moreBox(box).left() : box.right()) - 8;
            QFont titleFont = appFont(14);
            titleFont.setWeight(QFont::Medium);
            const QFontMetrics titleMetrics(titleFont);
            const QString title = nickname.isEmpty() ? name : nickname;
            painter.setFont(titleFont);
            painter.setPen(AppColors::onSurface());
            const QString shown = titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, right - left));
            const QRect titleBox(left, lineTop, titleMetrics.horizontalAdvance(shown), 20);
            painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
            // x is where the next item on the line starts. A 60 px title at 48 has right() 107, so
            // x becomes 113.
            int x = titleBox.right() + 6;
            if (!nickname.isEmpty()) {
                QFont nameFont = appFont(11);
                painter.setFont(nameFont);
                painter.setPen(AppColors::textSecondary());
                // The 20 px held back are the 6 px gap and the 14 px star of an owner. The lower
                // bound of 0 covers a title that has already used up the line.
                const QString elided =
                    QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, std::max(0, right - x - 20));
                painter.drawText(QRect(x, lineTop, right - x, 20), Qt::AlignLeft | Qt::AlignVCenter, elided);
                x += QFontMetrics(nameFont).horizontalAdvance(elided) + 6;
            }
            if (owner)
                paintPeopleIcon(painter, PeopleIcon::star, QRectF(x, lineTop + 3, 14, 14),
                                QColor(0xFFFFB300));
            if (!roles.isEmpty())
                paintRoleChips(painter, roles, left, lineTop + 24, right);
            painter.restore();
            if (hasMenu) {
                const QRect more = moreBox(box);
                paintRowHoverDisc(painter, more, state.hoveredHotspot == u"more");
                paintMoreDots(painter, QRectF(more).adjusted(6, 6, -6, -6), AppColors::textSecondary());
            }
        };
        rows << row;
    }
    // No members and no match for the search end on the same empty page. The old rows stay in the
    // hidden list until the next setRows().
    if (rows.isEmpty()) {
        _area->showEmpty();
        return;
    }
    _area->list()->setRows(std::move(rows));
    _area->showList();
}

// Reached from the dots and from a context menu request. The latter can also come from a row
// without dots, so both the member and its entries are checked before a menu is built.
void MemberManagementWidget::openMenu(const QString& userId, const QPoint& globalPos) {
    const Member* member = memberById(userId);
    if (!member)
        return;
    const QStringList entries = menuEntriesFor(*member);
    if (entries.isEmpty())
        return;
    // The keys are the action values that run() compares, so a new action needs an entry here and
    // a branch there.
    static const QHash<QString, const char*> labels = {{"nickname", "change_nickname"},
                                                       {"roles", "manage_roles"},
                                                       {"timeout", "timeout_member"},
                                                       {"kick", "kick"},
                                                       {"ban", "ban"}};
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("member_manage_menu"));
    for (const QString& value : entries) {
        if (value == u"kick")
            menu.addSeparator();
        QAction* action = menu.addAction(tr(labels.value(value)));
        // The value travels as the action's data, so run() does not depend on the label.
        action->setData(value);
        action->setObjectName(QStringLiteral("member_manage_") + value);
    }
    QAction* chosen = menu.exec(globalPos);
    if (chosen)
        spawn(run(*member, chosen->data().toString()), this, QStringLiteral("a member action"));
}

// Carries out one menu action. The parameters are taken by value, so they live in the coroutine's
// frame across each co_await. The widget may be destroyed while a dialog or request is pending, so
// self is checked after each wait before the widget is used again.
QCoro::Task<> MemberManagementWidget::run(Member member, QString action) {
    QPointer<MemberManagementWidget> self(this);
    const QString name = memberProfileName(member);
    if (action == u"nickname") {
        QCoro::Task<std::optional<QString>> asking = askNickname(this, member.nickname.value_or(QString()));
        const std::optional<QString> nickname = co_await std::move(asking);
        // No value ends the action here, while an empty string is still an answer and is passed on
        // to the update.
        if (!self || !nickname)
            co_return;
        QCoro::Task<bool> saving = ModerationService::instance().updateNickname(member.userId, *nickname);
        co_await std::move(saving);
        if (self)
            refreshMembers();
    } else if (action == u"roles" && PeopleDialogSeams::instance().assignRoles) {
        QStringList roleIds;
        for (const Role& role : member.roles)
            roleIds << role.id;
        QCoro::Task<> assigning = PeopleDialogSeams::instance().assignRoles(this, member.userId, roleIds);
        co_await std::move(assigning);
        if (self)
            refreshMembers();
    } else if (action == u"timeout") {
        QCoro::Task<bool> asking = showTimeoutDialog(this, name, member.userId);
        const bool timedOut = co_await std::move(asking);
        // A time-out only shows a notice; unlike a ban, it does not reload the lists.
        if (self && timedOut)
            showTransientNotice(moderationText("member_timed_out"));
    } else if (action == u"kick") {
        QCoro::Task<> kicking = confirmKick(member);
        co_await std::move(kicking);
    } else if (action == u"ban") {
        QCoro::Task<bool> asking = showBanDialog(this, name, member.userId);
        const bool banned = co_await std::move(asking);
        if (self && banned)
            refreshMembers();
    }
}

// Asks first and kicks only on a yes. A failed kick shows a notice, and the lists are reloaded
// after success and failure alike.
QCoro::Task<> MemberManagementWidget::confirmKick(Member member) {
    QPointer<MemberManagementWidget> self(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("kick"), moderationText("kick"),
                                  moderationText("kick_confirm") + u' ' + memberProfileName(member) + u'?',
                                  moderationText("cancel"), moderationText("kick"), true});
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<bool> kicking = ModerationService::instance().kickMember(member.userId);
    const bool kicked = co_await std::move(kicking);
    if (!self)
        co_return;
    if (!kicked)
        showTransientNotice(moderationText("action_failed"));
    refreshMembers();
}

// Does not redraw by itself: the rows follow through the changed signal connected in the
// constructor.
void MemberManagementWidget::refreshMembers() {
    ServerProviders& providers = ServerProviders::instance();
    providers.members().refresh(_server.id);
    providers.bans().reload();
}

} // namespace belmiq

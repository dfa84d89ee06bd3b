/*
 * Shows the blocked people of the friend store and lets the user unblock them. The constructor
 * builds the widgets and starts one load; from then on each change of the store, the palette or
 * the list's width leads to a refresh, which builds the rows anew from the store. The ids being
 * unblocked are kept here, so a rebuilt row still shows its button as disabled while the call
 * runs.
 */
#include "features/friends/widgets/blocked_people_list.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/friend_store.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/friends/widgets/friend_rows.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/row_list_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

BlockedPeopleList::BlockedPeopleList(FriendStore* store, QWidget* parent)
    : QWidget(parent)
    , _store(store ? *store : FriendStore::instance()) {
    setObjectName(QStringLiteral("blocked_people_list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _spinner = new BusyRing(22);
    _spinner->setFixedHeight(22 + 48);
    layout->addWidget(_spinner);
    auto* empty = new QLabel(l10n::tr(QStringLiteral("blocked_none")));
    empty->setObjectName(QStringLiteral("blocked_none"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(0, 24, 0, 24);
    followTextColour(empty, &AppColors::textSecondary);
    _empty = empty;
    layout->addWidget(_empty);
    auto* hint = new QLabel(l10n::tr(QStringLiteral("blocked_hint")));
    hint->setObjectName(QStringLiteral("blocked_hint"));
    hint->setWordWrap(true);
    hint->setFont(appFont(13));
    followTextColour(hint, &AppColors::textSecondary);
    _hint = hint;
    layout->addWidget(_hint);
    layout->addSpacing(12);
    _list = new RowListView;
    _list->setObjectName(QStringLiteral("blocked_rows"));
    layout->addWidget(_list, 1);
    // The row key carries the user: "blocked_row_" is cut off and the id remains. The hotspot's
    // own id isn't needed, as a row has a single button.
    connect(_list, &RowListView::hotspotClicked, this, [this](const QString& key, const QString&) {
        spawn(unblock(key.mid(int(qstrlen("blocked_row_")))), this, QStringLiteral("unblocking"));
    });
    // The button's click area is computed for a given width, so a new width needs new rows.
    connect(_list, &RowListView::widthChanged, this, &BlockedPeopleList::refresh);
    connect(&_store, &FriendStore::changed, this, &BlockedPeopleList::refresh);
    // The rows copy theme colours into their pictures: a new palette builds them again.
    followPalette(this, [this] { refresh(); });
    // The lambda captures nothing and takes parameters instead: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda. The QPointer is null
    // after the wait if the list was destroyed meanwhile.
    spawn(
        [](QPointer<BlockedPeopleList> view, FriendStore* store) -> QCoro::Task<> {
            co_await store->refreshBlocked();
            if (!view)
                co_return;
            // Cleared just here, so an empty list reads as "still loading" before this point and
            // as "nobody blocked" after it.
            view->_loading = false;
            view->refresh();
        }(this, &_store),
        this, QStringLiteral("loading blocked people"));
}

void BlockedPeopleList::refresh() {
    const QList<Friend>& blocked = _store.blocked();
    _spinner->setVisible(blocked.isEmpty() && _loading);
    _empty->setVisible(blocked.isEmpty() && !_loading);
    _hint->setVisible(!blocked.isEmpty());
    _list->setVisible(!blocked.isEmpty());
    const QString me = TokenManager::instance().currentUserId().value_or(QString());
    QList<ListRow> rows;
    for (const Friend& row : blocked) {
        const QString userId = row.otherPartyId(me);
        const QString displayName = row.friendProfile && row.friendProfile->displayName
                                        ? row.friendProfile->displayName->trimmed()
                                        : QString();
        const QString username = row.friendProfile ? row.friendProfile->username : QString();
        PersonRowSpec spec;
        spec.key = QStringLiteral("blocked_row_") + userId;
        // With display name " Ann " and username "ann7" the row reads "Ann" over "ann7". Without a
        // display name it reads "ann7" and the subtitle stays empty, so the name isn't shown
        // twice.
        spec.name = displayName.isEmpty() ? username : displayName;
        spec.avatarUrl = row.friendProfile ? row.friendProfile->avatarUrl : std::nullopt;
        spec.avatarRadius = 18;
        spec.subtitle = !username.isEmpty() && username != spec.name ? username : QString();
        spec.clickable = false;
        spec.bordered = true;
        PersonRowAction unblock = iconAction(QStringLiteral("blocked_unblock_") + userId,
                                             PeopleIcon::lockOpen, AppColors::primary(), QString());
        unblock.enabled = !_unblocking.contains(userId);
        unblock.outlinedText = true;
        unblock.text = l10n::tr(QStringLiteral("unblock"));
        spec.actions = {unblock};
        ListRow built = friend_rows::person(spec, _list->viewport()->width());
        built.height += 4; // 8 px under each row
        rows.append(std::move(built));
    }
    _list->setRows(std::move(rows));
}

// Takes the id by value, because the coroutine still needs it after the wait.
QCoro::Task<> BlockedPeopleList::unblock(QString userId) {
    // A second click on the same person while the first call runs does nothing.
    if (userId.isEmpty() || _unblocking.contains(userId))
        co_return;
    StillShown shown(this);
    _unblocking.insert(userId);
    refresh();
    QCoro::Task<bool> unblocking = _store.unblock(userId);
    const bool ok = co_await std::move(unblocking);
    // Must come before the members are touched again, since the list may have closed during the
    // wait.
    if (!shown)
        co_return;
    // Done on success and failure alike: after a failure the person is still listed, and this
    // makes the button usable again.
    _unblocking.remove(userId);
    refresh();
    if (!ok)
        showTransientNotice(l10n::tr(QStringLiteral("unblock_failed")));
}

} // namespace belmiq

/*
 * Runs the channel column's actions as coroutines: a public method spawns its private run method,
 * which asks through a dialog, writes through the channel service and then reloads the list or
 * reports a selection. Run methods take their records by value, because a reference from the
 * caller could dangle once the coroutine suspends. After an await they test `shown` before going
 * on to use this object. Drops differ from the other actions: they put the new order into the
 * controller first, store it afterwards and restore the earlier order when a store gives nothing
 * back.
 */
#include "features/channels/widgets/channel_actions.h"

#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/utils/platform/haptics.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/channels/services/channel_list_controller.h"
#include "features/channels/utils/channel_ordering.h"
#include "features/channels/widgets/channel_permissions_dialog.h"
#include "features/channels/widgets/channel_prompts.h"
#include "features/channels/widgets/create_channel_dialog.h"
#include "features/channels/widgets/edit_channel_dialog.h"
#include "shared/widgets/confirm_dialog.h"

#include <functional>
#include <vector>

namespace belmiq {

namespace {

// Builds the translation keys from `what`: "channel" gives delete_channel for the title and
// delete_channel_confirm for the text, which takes the name. A new kind of record therefore needs
// both keys in the translations.
ConfirmQuestion deleteQuestion(const char* what, const QString& name) {
    const QString title = QStringLiteral("delete_") + QLatin1String(what);
    return {title, l10n::tr(title), l10n::trArgs(title + QStringLiteral("_confirm"), {{QStringLiteral("name"), name}}),
            l10n::tr(QStringLiteral("cancel")), l10n::tr(QStringLiteral("delete")), true};
}

// The category id the server stores for "outside every category".
QString storedCategoryId(const std::optional<QString>& categoryId) {
    return categoryId.value_or(QString());
}

// Awaits every store of one drop; true when each gave its record back.
template <typename Record>
QCoro::Task<bool> allStored(std::vector<QCoro::Task<std::optional<Record>>> stores) {
    bool stored = true;
    for (QCoro::Task<std::optional<Record>>& store : stores) {
        // Goes on awaiting after a failure, so the caller restores the old order and reloads only
        // when no store of this drop is still under way.
        const std::optional<Record> answer = co_await std::move(store);
        stored = stored && answer.has_value();
    }
    co_return stored;
}

} // namespace

ChannelActions::ChannelActions(ChannelListController& controller, ChannelService& channels, QWidget* dialogHost)
    : QObject(dialogHost), _controller(controller), _channels(channels), _dialogHost(dialogHost) {}

void ChannelActions::reload() {
    spawn(_controller.load(), &_controller, QStringLiteral("loading channels"));
}

void ChannelActions::createChannel() {
    spawn(runCreateChannel(), this, QStringLiteral("creating a channel"));
}

QCoro::Task<> ChannelActions::runCreateChannel() {
    StillShown shown(this);
    // Arguments of an awaited call are named first: g++ 12 mishandles temporaries there.
    QString serverName = _controller.inputs().server.name;
    QList<Category> categories = _controller.categories();
    const std::optional<Channel> created =
        co_await showCreateChannelDialog(_dialogHost, _channels, std::move(serverName), std::move(categories));
    // A cancelled dialog gives no channel, and then the list is left alone.
    if (shown && created)
        reload();
}

void ChannelActions::createCategory() {
    spawn(runCreateCategory(), this, QStringLiteral("creating a category"));
}

QCoro::Task<> ChannelActions::runCreateCategory() {
    StillShown shown(this);
    NameQuestion question{QStringLiteral("new_category"), l10n::tr(QStringLiteral("new_category")),
                          l10n::tr(QStringLiteral("category_name_hint")), l10n::tr(QStringLiteral("create")), {}};
    const std::optional<QString> name = co_await NameDialog::ask(_dialogHost, std::move(question));
    // A cancelled dialog and an empty name both end here, before anything is sent.
    if (!shown || !name || name->isEmpty())
        co_return;
    co_await _channels.createCategory(*name);
    if (shown)
        reload();
}

void ChannelActions::editChannel(const Channel& channel) {
    spawn(runEditChannel(channel), this, QStringLiteral("editing a channel"));
}

QCoro::Task<> ChannelActions::runEditChannel(Channel channel) {
    // The dialog keeps the callback and may call it at a later time, so it holds a QPointer, which
    // turns null when this object is destroyed, instead of a bare `this`.
    QPointer<ChannelActions> self(this);
    std::function<void()> reloadAfterSaving = [self] {
        if (self)
            self->reload();
    };
    co_await showEditChannelDialog(_dialogHost, _channels, channel, std::move(reloadAfterSaving));
}

void ChannelActions::editCategory(const Category& category) {
    spawn(runEditCategory(category), this, QStringLiteral("renaming a category"));
}

QCoro::Task<> ChannelActions::runEditCategory(Category category) {
    StillShown shown(this);
    NameQuestion question{QStringLiteral("edit_category"), l10n::tr(QStringLiteral("edit_category")),
                          l10n::tr(QStringLiteral("category_name_hint")), l10n::tr(QStringLiteral("save")), category.name};
    const std::optional<QString> name = co_await NameDialog::ask(_dialogHost, std::move(question));
    // An unchanged name also ends here, which saves a request and a reload.
    if (!shown || !name || name->isEmpty() || *name == category.name)
        co_return;
    const QString newName = *name;
    // Only the name is given; the absent last argument is the position, which a rename has no
    // reason to touch.
    co_await _channels.updateCategory(category.id, newName, std::nullopt);
    if (shown)
        reload();
}

void ChannelActions::deleteChannel(const Channel& channel) {
    spawn(runDeleteChannel(channel), this, QStringLiteral("deleting a channel"));
}

QCoro::Task<> ChannelActions::runDeleteChannel(Channel channel) {
    StillShown shown(this);
    ConfirmQuestion question = deleteQuestion("channel", channel.name);
    const bool confirmed = co_await ConfirmDialog::ask(_dialogHost, std::move(question));
    if (!shown || !confirmed)
        co_return;
    const bool deleted = co_await _channels.deleteChannel(channel.id);
    if (!shown)
        co_return;
    if (!deleted) {
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    // Read after the deletion was answered, not before the question, since the user may have
    // selected another channel in the meantime.
    const std::optional<Channel>& selected = _controller.inputs().selectedChannel;
    // Deleting the selected channel moves the selection to the first other channel in the list.
    // The list has not been reloaded yet and can still hold the deleted one, hence the id test. If
    // no other channel exists, no selection is reported.
    if (selected && selected->id == channel.id)
        for (const Channel& other : _controller.channels())
            if (other.id != channel.id) {
                emit channelSelected(other);
                break;
            }
    reload();
}

void ChannelActions::deleteCategory(const Category& category) {
    spawn(runDeleteCategory(category), this, QStringLiteral("deleting a category"));
}

QCoro::Task<> ChannelActions::runDeleteCategory(Category category) {
    StillShown shown(this);
    ConfirmQuestion question = deleteQuestion("category", category.name);
    const bool confirmed = co_await ConfirmDialog::ask(_dialogHost, std::move(question));
    if (!shown || !confirmed)
        co_return;
    const bool deleted = co_await _channels.deleteCategory(category.id);
    if (!shown)
        co_return;
    // Unlike a channel's deletion this leaves the selection as it is, since the selected item is a
    // channel.
    if (deleted)
        reload();
    else
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
}

void ChannelActions::moveChannelUp(const Channel& channel, const QList<Channel>& siblings, int index) {
    // The first sibling has nowhere to go, and an index outside the list is ignored, so `index -
    // 1` is a valid place. For index 2 the channel is given position 1 and its neighbour position
    // 2.
    if (index > 0 && index < siblings.size())
        spawn(runSwap(channel, siblings[index - 1], index - 1, index), this, QStringLiteral("moving a channel"));
}

void ChannelActions::moveChannelDown(const Channel& channel, const QList<Channel>& siblings, int index) {
    // The mirror case: the last sibling stays, and for index 1 the channel gets 2 while the
    // neighbour gets 1.
    if (index >= 0 && index < siblings.size() - 1)
        spawn(runSwap(channel, siblings[index + 1], index + 1, index), this, QStringLiteral("moving a channel"));
}

QCoro::Task<> ChannelActions::runSwap(Channel channel, Channel neighbour, int channelIndex, int neighbourIndex) {
    StillShown shown(this);
    // The positions written are the places among the siblings; both go out together.
    ChannelService::ChannelChanges moved;
    moved.position = channelIndex;
    ChannelService::ChannelChanges displaced;
    displaced.position = neighbourIndex;
    // Creating a task already starts its request, so the second update does not wait for the first
    // one's answer. The reload below must wait for both, or it could fetch a half-swapped order.
    QCoro::Task<std::optional<Channel>> first = _channels.updateChannel(channel.id, moved);
    QCoro::Task<std::optional<Channel>> second = _channels.updateChannel(neighbour.id, displaced);
    co_await std::move(first);
    co_await std::move(second);
    if (shown)
        reload();
}

void ChannelActions::moveCategoryUp(int index) {
    const QList<Category>& categories = _controller.categories();
    // The list index can be passed on as it is, although a drop counts among the other categories:
    // with A, B, C, moving B up drops it at 0 of A, C.
    if (index > 0 && index < categories.size())
        dropCategory(categories[index], index - 1);
}

void ChannelActions::moveCategoryDown(int index) {
    const QList<Category>& categories = _controller.categories();
    // Moving B down in A, B, C drops it at 2 of A, C, which is the end and gives A, C, B.
    if (index >= 0 && index < categories.size() - 1)
        dropCategory(categories[index], index + 1);
}

void ChannelActions::moveToCategory(const Channel& channel) {
    spawn(runMoveToCategory(channel), this, QStringLiteral("moving a channel to a category"));
}

QCoro::Task<> ChannelActions::runMoveToCategory(Channel channel) {
    StillShown shown(this);
    QList<Category> categories = _controller.categories();
    const std::optional<CategoryChoice> choice = co_await CategoryPickerDialog::ask(_dialogHost, std::move(categories));
    // No choice means the dialog was cancelled. A choice without a category id is a real answer,
    // placing the channel outside every category.
    if (!shown || !choice)
        co_return;
    ChannelService::ChannelChanges changes;
    // Only the category is set in the changes, the position is not.
    changes.categoryId = storedCategoryId(choice->categoryId);
    co_await _channels.updateChannel(channel.id, changes);
    if (shown)
        reload();
}

void ChannelActions::createThread(const Channel& channel) {
    spawn(runCreateThread(channel), this, QStringLiteral("creating a thread"));
}

QCoro::Task<> ChannelActions::runCreateThread(Channel channel) {
    StillShown shown(this);
    NameQuestion question{QStringLiteral("create_thread"), l10n::tr(QStringLiteral("create_thread")),
                          l10n::tr(QStringLiteral("thread_name_hint")), l10n::tr(QStringLiteral("create")), {}};
    const std::optional<QString> name = co_await NameDialog::ask(_dialogHost, std::move(question));
    // A name of blanks alone counts as empty here, and the surrounding blanks are cut off before
    // sending: "  ideas " becomes "ideas".
    if (!shown || !name || name->trimmed().isEmpty())
        co_return;
    const QString threadName = name->trimmed();
    const std::optional<Channel> thread = co_await _channels.createThread(threadName, channel.id);
    // The thread shows under its channel through the server's thread event.
    if (shown && thread)
        emit channelSelected(*thread);
}

void ChannelActions::editPermissions(const Channel& channel) {
    spawn(runEditPermissions(channel), this, QStringLiteral("editing a channel's permissions"));
}

QCoro::Task<> ChannelActions::runEditPermissions(Channel channel) {
    StillShown shown(this);
    Server server = _controller.inputs().server;
    co_await ChannelPermissionsDialog::showFor(_dialogHost, channel, std::move(server));
    // Reloads however the dialog was closed, as its result is not looked at.
    if (shown)
        reload();
}

void ChannelActions::dropChannel(const Channel& channel, const std::optional<QString>& categoryId, int index) {
    spawn(runDropChannel(channel, categoryId, index), this, QStringLiteral("reordering channels"));
}

QCoro::Task<> ChannelActions::runDropChannel(Channel channel, std::optional<QString> categoryId, int index) {
    StillShown shown(this);
    // Planned from the controller's list at the moment of the drop, so the index has to refer to
    // that same list.
    const ChannelMove move = moveChannel(_controller.channels(), channel.id, categoryId, index);
    // A channel put back in its place, in a group already numbered from 0, changes nothing: no
    // haptics, no redraw, no request.
    if (move.placements.isEmpty())
        co_return;
    Haptics::dropped();
    // Has to be copied before showOrder replaces the controller's list, as this is the order a
    // failed store returns to.
    const QList<Channel> before = _controller.channels();
    _controller.showOrder(move.channels, _controller.categories());
    std::vector<QCoro::Task<std::optional<Channel>>> stores;
    for (const ChannelPlacement& placement : move.placements) {
        ChannelService::ChannelChanges changes;
        changes.categoryId = storedCategoryId(placement.categoryId);
        changes.position = placement.position;
        // The stores are started one after the other in placement order, without waiting for
        // answers between them. A single drop can need several, because neighbours shift as well.
        stores.push_back(_channels.updateChannel(placement.channelId, changes));
    }
    const bool stored = co_await allStored(std::move(stores));
    // Only the channels go back to the old order; the categories are taken as they are now, since
    // this drop did not move them.
    if (shown && !stored)
        undoReorder(before, _controller.categories(), QStringLiteral("channel_reorder_failed"));
}

void ChannelActions::dropCategory(const Category& category, int index) {
    spawn(runDropCategory(category, index), this, QStringLiteral("reordering categories"));
}

// `category` must be a copy: moveCategoryUp and moveCategoryDown pass an element of the
// controller's own list, which showOrder replaces below.
QCoro::Task<> ChannelActions::runDropCategory(Category category, int index) {
    StillShown shown(this);
    const CategoryMove move = moveCategory(_controller.categories(), category.id, index);
    // Gaps in the stored numbers alone are enough to go on, even when the category lands where it
    // was.
    if (move.positions.isEmpty())
        co_return;
    Haptics::dropped();
    const QList<Category> before = _controller.categories();
    _controller.showOrder(_controller.channels(), move.categories);
    std::vector<QCoro::Task<std::optional<Category>>> stores;
    // Sends the position without a name, the reverse of a rename.
    for (const auto& [id, position] : move.positions)
        stores.push_back(_channels.updateCategory(id, std::nullopt, position));
    const bool stored = co_await allStored(std::move(stores));
    if (shown && !stored)
        undoReorder(_controller.channels(), before, QStringLiteral("category_reorder_failed"));
}

void ChannelActions::undoReorder(const QList<Channel>& channels, const QList<Category>& categories, const QString& reason) {
    // The order from before the drop at once, then whatever the server holds now.
    _controller.showOrder(channels, categories);
    showTransientNotice(l10n::tr(reason));
    reload();
}

} // namespace belmiq

/*
 * Keeps the widgets for embeds, component rows and invites standing in the room that the message
 * list leaves for them. The list asks extrasHeightOf() while it lays out rows, which plans the
 * extras and returns an estimate or the measured height; place() then creates, moves or hides
 * widgets to fit the rows. A widget whose height differs from the one recorded goes through
 * measure() and applySizes(), which has the rows measured again and places once more. Layout and
 * placement thus feed each other, and the queued calls and flags keep that from recursing.
 */
#include "features/chat/services/message_list_extras.h"

#include "core/api/token_manager.h"
#include "core/utils/breakpoints.h"
#include "features/chat/models/chat_list_row.h"
#include "features/chat/widgets/message_list_view.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kEmbedEstimate = 90;
constexpr int kRowEstimate = 38;
constexpr int kInviteEstimate = 96;

// Until its widget has measured it: about what the pieces take, so rows move little.
int estimateOf(const MessageExtrasPlan& plan) {
    // Two embeds and one row give 2 * 90 + 38 = 218. The floor of 1 matters because
    // extrasHeightOf() queues a placement only for a height above zero, and without a placement no
    // widget would come to measure itself.
    return std::max(1, int(plan.embeds.size()) * kEmbedEstimate + int(plan.rows.size()) * kRowEstimate +
                           (plan.inviteLink ? kInviteEstimate : 0));
}

} // namespace

// A cheap summary to compare on each layout, so that the full plan is built again only when the
// text, edit time or number of pieces differs.
MessageListExtras::PlanSource MessageListExtras::PlanSource::of(const ChatMessage& message) {
    return {message.content, message.editedAt.value_or(QString()),
            message.embedsJson ? message.embedsJson->size() : 0,
            message.componentsJson ? message.componentsJson->size() : 0};
}

MessageListExtras::MessageListExtras(MessageListView& list, MessageListExtrasOwner owner, QObject* parent)
    : QObject(parent)
    , _list(list)
    , _owner(std::move(owner)) {
    connect(&list, &MessageListView::scrolled, this, &MessageListExtras::place);
    list.installEventFilter(this);
}

const ChatMessage* MessageListExtras::messageOf(const QString& messageId) const {
    const int index = _list.indexOf(messageId);
    if (index < 0)
        return nullptr;
    const ChatListRow& row = _list.rows()[index];
    return row.message.id == messageId ? &row.message : nullptr;
}

MessageListExtras::Entry& MessageListExtras::entryFor(const ChatMessage& message) const {
    Entry& entry = _entries[message.id];
    PlanSource source = PlanSource::of(message);
    if (entry.source != source || entry.signature == 0) {
        const std::optional<QString> me = TokenManager::instance().currentUserId();
        entry.source = std::move(source);
        entry.plan = MessageExtrasPlan::of(message, me && *me == message.authorId, me);
        // Setting the lowest bit keeps a planned signature from being 0, the value that means no
        // plan has been made: 6 becomes 7, and 0 becomes 1.
        const size_t signature = entry.plan.signature() | 1;
        // An edit that leaves the plan's signature as it was keeps the widget and its measured
        // height. Otherwise the height falls back to the estimate and the widget is unlinked at
        // once, so show() builds a new one, while the old one is destroyed later by the event
        // loop.
        if (signature != entry.signature) {
            entry.signature = signature;
            entry.height = entry.plan.isEmpty() ? 0 : estimateOf(entry.plan);
            if (entry.widget) {
                entry.widget->deleteLater();
                entry.widget.clear();
            }
        }
    }
    return entry;
}

int MessageListExtras::extrasHeightOf(const ChatMessage& message) {
    if (message.isPending || message.deletedAt)
        return 0;
    const Entry& entry = entryFor(message);
    // A row that makes room for a widget it has not got yet (a new message, a sent one that came
    // back from the server) gets it once the list has laid the rows out.
    if (entry.height > 0 && !entry.widget)
        queuePlacement();
    return entry.height;
}

void MessageListExtras::queuePlacement() {
    // Many rows may ask during one layout; the flag folds their requests into one queued pass, and
    // place() resets it.
    if (_placeQueued)
        return;
    _placeQueued = true;
    QMetaObject::invokeMethod(this, &MessageListExtras::place, Qt::QueuedConnection);
}

std::optional<int> MessageListExtras::contentWidthLimitOf(const ChatMessage& message) const {
    if (message.isPending || message.deletedAt)
        return std::nullopt;
    return entryFor(message).plan.contentWidthLimit(message.id, _owner.hostOf(message).encrypted);
}

MessageExtras* MessageListExtras::extrasOf(const QString& messageId) const {
    const auto found = _entries.constFind(messageId);
    return found == _entries.constEnd() ? nullptr : found->widget.data();
}

bool MessageListExtras::eventFilter(QObject* watched, QEvent* event) {
    // The rows move when the list changes size: what stands in them follows.
    if (watched == &_list && event->type() == QEvent::Resize)
        queuePlacement();
    return QObject::eventFilter(watched, event);
}

void MessageListExtras::place() {
    _placeQueued = false;
    // Laying the rows out again moves the list, which asks to place again: once is enough.
    if (_placing)
        return;
    // Rolled back on every way out of the function, so a later pass is not locked out.
    const QScopedValueRollback placing(_placing, true);
    // Serves as a clock: show() stamps it on each entry, and trimHidden() reads the stamps to find
    // the widgets unseen for longest.
    ++_placements;
    _lastPlacementVisits = 0;
    QSet<QString> placed;
    for (const QString& id : _list.placedKeys()) {
        const auto found = _entries.find(id);
        ++_lastPlacementVisits;
        if (found == _entries.end() || found->plan.isEmpty() || !messageOf(id))
            continue;
        if (const std::optional<QRect> rect = _list.extrasRect(id)) {
            show(id, *found, *rect);
            placed.insert(id);
        }
    }
    // Three cases for each widget: placed in this pass, it stays; its message or entry is gone, it
    // is deleted and leaves the set; its message is merely out of the placed rows, it is hidden
    // for reuse.
    for (auto it = _withWidget.begin(); it != _withWidget.end();) {
        ++_lastPlacementVisits;
        const auto found = _entries.find(*it);
        if (placed.contains(*it)) {
            ++it;
        } else if (found == _entries.end() || !found->widget || !messageOf(*it)) {
            if (found != _entries.end())
                delete found->widget.data();
            it = _withWidget.erase(it);
        } else {
            found->widget->hide();
            ++it;
        }
    }
    if (_owner.placed)
        _owner.placed();
    // Runs after the loop above has hidden what went out of view, and before forgetGoneMessages(),
    // which spares entries that still have a widget.
    trimHidden();
    forgetGoneMessages();
}

void MessageListExtras::show(const QString& messageId, Entry& entry, const QRect& rect) {
    if (!entry.widget) {
        // place() calls show() only for ids that messageOf() finds, which is why the result is
        // dereferenced without a check.
        const ChatMessage& message = *messageOf(messageId);
        entry.widget = new MessageExtras(message, entry.plan, _owner.hostOf(message),
                                         int(messageMediaMaxWidth(&_list)), &_list);
        // The connections capture the id and not the entry, which may be gone or moved by the time
        // a signal comes; measure() looks it up anew.
        connect(entry.widget, &MessageExtras::contentChanged, this,
                [this, messageId] { measure(messageId); });
        connect(entry.widget, &MessageExtras::previewOpened, this,
                [this, messageId] { queueRemeasure(messageId); });
    }
    entry.widget->setGeometry(rect.left(), rect.top(), rect.width(), std::max(rect.height(), 1));
    entry.widget->show();
    entry.lastShown = _placements;
    _withWidget.insert(messageId);
    // Comes after setGeometry(), because the height is asked for the width just set.
    measure(messageId);
}

void MessageListExtras::measure(const QString& messageId) {
    const auto found = _entries.find(messageId);
    // Also while hidden: a preview whose card came late has to get its room back.
    if (found == _entries.end() || !found->widget)
        return;
    const int wanted = found->widget->heightForWidth(found->widget->width());
    // This ends the cycle of measuring and placing: once the recorded height is the wanted one, no
    // further pass is queued.
    if (wanted == found->height)
        return;
    found->height = wanted;
    queueRemeasure(messageId);
}

void MessageListExtras::queueRemeasure(const QString& messageId) {
    // The rows are measured again in one go once this turn is over, not while they are placed.
    _resized.insert(messageId);
    if (!_resizeQueued) {
        _resizeQueued = true;
        QMetaObject::invokeMethod(this, &MessageListExtras::applySizes, Qt::QueuedConnection);
    }
}

void MessageListExtras::applySizes() {
    _resizeQueued = false;
    QStringList ids;
    // The set is swapped out before the rows are measured, so ids added meanwhile are kept for the
    // next queued pass.
    for (const QString& id : std::exchange(_resized, {}))
        if (messageOf(id))
            ids.append(id);
    if (ids.isEmpty())
        return;
    _owner.remeasure(ids);
    place();
}

void MessageListExtras::trimHidden() {
    QList<std::pair<quint64, QString>> hidden;
    for (const QString& id : std::as_const(_withWidget))
        if (const Entry& entry = _entries[id]; entry.widget && !entry.widget->isVisible())
            hidden.append({entry.lastShown, id});
    if (hidden.size() <= kKeptHidden)
        return;
    // Pairs sort by their stamp first, so the longest unseen come first: with three more than
    // kKeptHidden, the first three go. Their entries keep the height, so the rows do not move, and
    // show() makes a new widget when they return.
    std::sort(hidden.begin(), hidden.end());
    for (qsizetype i = 0; i < hidden.size() - kKeptHidden; ++i) {
        delete _entries[hidden[i].second].widget.data();
        _withWidget.remove(hidden[i].second);
    }
}

void MessageListExtras::forgetGoneMessages() {
    constexpr qsizetype kSlack = 256;
    // With 100 rows, up to 2 * 100 + 256 = 456 entries are left alone and the 457th starts a
    // sweep, so the whole table is not searched on every placement.
    if (_entries.size() <= 2 * _list.rows().size() + kSlack)
        return;
    _entries.removeIf([this](const auto& entry) { return !entry->widget && !messageOf(entry.key()); });
}

} // namespace belmiq

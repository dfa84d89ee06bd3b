/*
 * Keeps one cached entry per message id: the plan of what stands under the text, the height
 * reserved for it and the widget once there is one. Height and width queries fill the entry from
 * the message. place() then walks the rows the list has placed, puts widgets into the rectangles
 * it reports, and hides or deletes the others. A widget that needs another height than its row
 * reserved queues applySizes(), which refreshes those rows and places again until the heights
 * agree.
 */
#include "features/chat/services/chat_message_extras.h"

#include "core/api/token_manager.h"
#include "core/utils/breakpoints.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/chat_view.h"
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
    // Two embeds, one row and an invitation give 2 * 90 + 38 + 96 = 314. The floor of 1 covers a
    // plan that is not empty but holds none of these three pieces.
    return std::max(1, int(plan.embeds.size()) * kEmbedEstimate + int(plan.rows.size()) * kRowEstimate +
                           (plan.inviteLink ? kInviteEstimate : 0));
}

} // namespace

// Embeds and components are compared by size alone, which keeps the check cheap for each height
// query; a missing value counts as 0.
ChatMessageExtras::PlanSource ChatMessageExtras::PlanSource::of(const ChatMessage& message) {
    return {message.content, message.editedAt.value_or(QString()),
            message.embedsJson ? message.embedsJson->size() : 0,
            message.componentsJson ? message.componentsJson->size() : 0};
}

ChatMessageExtras::ChatMessageExtras(ChatView& view)
    : QObject(&view)
    , _view(view)
    , _list(view._list) {
    MessageListView& list = *_list;
    connect(&list, &MessageListView::scrolled, this, &ChatMessageExtras::place);
    list.installEventFilter(this);
}

// Const for its callers, yet it fills the mutable cache. The reference points into a QHash, so it
// must not be held across a call that may insert another entry.
ChatMessageExtras::Entry& ChatMessageExtras::entryFor(const ChatMessage& message) const {
    Entry& entry = _entries[message.id];
    PlanSource source = PlanSource::of(message);
    // A message with no text, edit, embeds or components equals a default PlanSource, so the zero
    // signature is what forces the first plan for it.
    if (entry.source != source || entry.signature == 0) {
        const std::optional<QString> me = TokenManager::instance().currentUserId();
        entry.source = std::move(source);
        entry.plan = MessageExtrasPlan::of(message, me && *me == message.authorId, me);
        // Setting the lowest bit keeps a stored signature from being 0, the mark of an entry not
        // planned yet.
        const size_t signature = entry.plan.signature() | 1;
        // An edit that leaves the signature as it was keeps the widget and its measured height, so
        // the row does not fall back to the estimate.
        if (signature != entry.signature) {
            entry.signature = signature;
            entry.height = entry.plan.isEmpty() ? 0 : estimateOf(entry.plan);
            if (entry.widget) {
                // Deletion waits for the event loop, so a call still running inside the widget can
                // finish. The pointer is cleared at once because it would otherwise stay set until
                // then, and show() would reuse the outdated widget.
                entry.widget->deleteLater();
                entry.widget.clear();
            }
        }
    }
    return entry;
}

int ChatMessageExtras::extrasHeightOf(const ChatMessage& message) const {
    if (message.isPending || message.deletedAt)
        return 0;
    return entryFor(message).height;
}

std::optional<int> ChatMessageExtras::contentWidthLimitOf(const ChatMessage& message) const {
    if (message.isPending || message.deletedAt)
        return std::nullopt;
    // A channel's previews show at once: they are never held back for encryption.
    return entryFor(message).plan.contentWidthLimit(message.id, false);
}

// Null both for an unknown id and for an entry whose row has not been placed yet.
MessageExtras* ChatMessageExtras::extrasOf(const QString& messageId) const {
    const auto found = _entries.constFind(messageId);
    return found == _entries.constEnd() ? nullptr : found->widget.data();
}

bool ChatMessageExtras::eventFilter(QObject* watched, QEvent* event) {
    // The rows move when the list changes size: what stands in them follows.
    if (watched == _list && event->type() == QEvent::Resize && !_placeQueued) {
        // The filter runs before the list handles its own resize, so placing now would use the old
        // row positions. The flag folds several resizes into one queued call.
        _placeQueued = true;
        QMetaObject::invokeMethod(this, &ChatMessageExtras::place, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ChatMessageExtras::place() {
    // Cleared before the work starts, so a resize during this pass can queue another one.
    _placeQueued = false;
    // Laying the rows out again moves the list, which asks to place again: once is enough.
    if (_placing)
        return;
    const QScopedValueRollback placing(_placing, true);
    MessageListView& list = *_view._list;
    // The running number serves as a clock: show() stamps it on the entry, and trimHidden() drops
    // the lowest stamps first.
    ++_placements;
    _lastPlacementVisits = 0;
    QSet<QString> placed;
    for (const QString& id : list.placedKeys()) {
        const auto found = _entries.find(id);
        ++_lastPlacementVisits;
        if (found == _entries.end() || found->plan.isEmpty() || _view.messageIndexOf(id) < 0)
            continue;
        if (const std::optional<QRect> rect = list.extrasRect(id)) {
            show(id, *found, *rect);
            placed.insert(id);
        }
    }
    // Handles widgets that got no place in this pass. Those whose message has left the view are
    // deleted and their id dropped; the others are only hidden and keep their state.
    for (auto it = _withWidget.begin(); it != _withWidget.end();) {
        ++_lastPlacementVisits;
        const auto found = _entries.find(*it);
        if (placed.contains(*it)) {
            ++it;
        } else if (found == _entries.end() || !found->widget || _view.messageIndexOf(*it) < 0) {
            if (found != _entries.end())
                delete found->widget.data();
            it = _withWidget.erase(it);
        } else {
            found->widget->hide();
            ++it;
        }
    }
    // A newly created widget lies above its siblings, so the action bar is lifted again after the
    // pass.
    if (ChatMessageActions* actions = _view._actions)
        actions->actionBar()->raise();
    trimHidden();
    forgetGoneMessages();
}

void ChatMessageExtras::show(const QString& messageId, Entry& entry, const QRect& rect) {
    if (!entry.widget) {
        // The index is used unchecked: place() has already skipped ids the view does not hold.
        const ChatMessage& message = _view._messages[_view.messageIndexOf(messageId)];
        MessageExtrasHost host;
        host.endpoints = _view._services.endpoints;
        host.servers = _view._services.servers;
        entry.widget = new MessageExtras(message, entry.plan, host, int(messageMediaMaxWidth(&_view)), _list);
        connect(entry.widget, &MessageExtras::contentChanged, this,
                [this, messageId] { measure(messageId); });
    }
    // The geometry has to be set before measure(), which asks for the height at the widget's
    // current width.
    entry.widget->setGeometry(rect.left(), rect.top(), rect.width(), std::max(rect.height(), 1));
    entry.widget->show();
    entry.lastShown = _placements;
    _withWidget.insert(messageId);
    measure(messageId);
}

void ChatMessageExtras::measure(const QString& messageId) {
    const auto found = _entries.find(messageId);
    // Also while hidden: a preview whose card came late has to get its room back.
    if (found == _entries.end() || !found->widget)
        return;
    const int wanted = found->widget->heightForWidth(found->widget->width());
    // Equal heights end the cycle of measuring, refreshing and placing.
    if (wanted == found->height)
        return;
    found->height = wanted;
    // The rows are measured again in one go once this turn is over, not while they are placed.
    _resized.insert(messageId);
    if (!_resizeQueued) {
        _resizeQueued = true;
        QMetaObject::invokeMethod(this, &ChatMessageExtras::applySizes, Qt::QueuedConnection);
    }
}

void ChatMessageExtras::applySizes() {
    _resizeQueued = false;
    QList<qsizetype> rows;
    // Taking the set and clearing the flag first lets measurements made by the place() below queue
    // a fresh round.
    for (const QString& id : std::exchange(_resized, {}))
        if (const qsizetype index = _view.messageIndexOf(id); index >= 0)
            rows.append(index);
    if (rows.isEmpty())
        return;
    _view.refreshRows(rows);
    place();
}

void ChatMessageExtras::trimHidden() {
    QList<std::pair<quint64, QString>> hidden;
    for (const QString& id : std::as_const(_withWidget))
        if (const Entry& entry = _entries[id]; entry.widget && !entry.widget->isVisible())
            hidden.append({entry.lastShown, id});
    if (hidden.size() <= kKeptHidden)
        return;
    // Oldest stamps come first: with 43 hidden widgets the first 3 are deleted and 40 stay.
    std::sort(hidden.begin(), hidden.end());
    for (qsizetype i = 0; i < hidden.size() - kKeptHidden; ++i) {
        delete _entries[hidden[i].second].widget.data();
        _withWidget.remove(hidden[i].second);
    }
}

void ChatMessageExtras::forgetGoneMessages() {
    constexpr qsizetype kSlack = 256;
    // With 100 messages in the view the sweep starts only above 456 entries, so most placements
    // skip the full scan.
    if (_entries.size() <= 2 * _view._messages.size() + kSlack)
        return;
    // An entry that still has a widget stays, because place() needs it to find and delete that
    // widget.
    _entries.removeIf(
        [this](const auto& entry) { return !entry->widget && _view.messageIndexOf(entry.key()) < 0; });
}

} // namespace belmiq

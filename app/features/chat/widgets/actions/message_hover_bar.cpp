#include "features/chat/widgets/actions/message_hover_bar.h"

#include "features/chat/widgets/message_list_view.h"

namespace belmiq {

MessageHoverBar::MessageHoverBar(MessageListView& list, Offer offer, QObject* parent)
    : QObject(parent), _list(list), _offer(std::move(offer)), _bar(new MessageActionBar(&list)) {
    _bar->hide();
    connect(_bar, &MessageActionBar::triggered, this, &MessageHoverBar::triggered);
    connect(&list, &MessageListView::hoveredRowChanged, this, &MessageHoverBar::showOver);
}

void MessageHoverBar::showOver(const QString& key) {
    const int row = key.isEmpty() ? -1 : _list.indexOf(key);
    // A file drawn inside its group's first bubble has no bubble of its own to stand over.
    const bool bubble = row >= 0 && _list.rows()[row].kind == ChatListRow::Kind::bubble &&
                        !_list.rows()[row].hiddenInGroup;
    const std::optional<MessageActionInputs> inputs = bubble ? _offer(key) : std::nullopt;
    if (!inputs) {
        _bar->hide();
        return;
    }
    _bar->setMessage(key, *inputs);
    _bar->show();
    place();
}

void MessageHoverBar::place() {
    if (_bar->isHidden())
        return;
    const QString id = _bar->messageId();
    const std::optional<MessageActionInputs> inputs = _offer(id);
    const std::optional<QRect> box = inputs ? _list.contentRect(id) : std::nullopt;
    if (!box) {
        _bar->hide();
        return;
    }
    // What the message offers may have changed under a resting pointer (a pin, an edit).
    _bar->setMessage(id, *inputs);
    placeActionBar(*_bar, _list, *box);
}

} // namespace belmiq

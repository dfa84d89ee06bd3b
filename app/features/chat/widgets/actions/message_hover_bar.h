#pragma once

#include "features/chat/widgets/actions/message_action_bar.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

class MessageListView;

// The action bar over the message under the pointer in a message list: shown over a bubble that
// `offer` gives actions for, kept at the message's top right as the rows move, and hidden once
// the message no longer offers any (deleted, being edited) or left the list.
class MessageHoverBar : public QObject {
    Q_OBJECT
public:
    // The actions a message offers now, or none for a message without them.
    using Offer = std::function<std::optional<MessageActionInputs>(const QString& messageId)>;

    MessageHoverBar(MessageListView& list, Offer offer, QObject* parent = nullptr);

    MessageActionBar* bar() const { return _bar; }
    // The bar over the message of row `key`, when it offers actions; hidden for none.
    void showOver(const QString& key);
    // Call after the rows moved or changed.
    void place();

signals:
    void triggered(belmiq::MessageAction action, const QString& messageId);

private:
    MessageListView& _list;
    Offer _offer;
    MessageActionBar* _bar;
};

} // namespace belmiq

#pragma once

#include "features/chat/models/chat_list_row.h"

#include <QList>

#include <iterator>

namespace belmiq {

// The message list's rows, read newest first (index 0 is the newest) but stored oldest first,
// so that a live row joins at the end of the storage. The rows are relocatable, so a full list
// grows there by reallocating its block rather than moving each row: the first live message in
// a channel of 100,000 does not move the 100,000 rows before it.
class NewestFirstRows {
public:
    using const_iterator = std::reverse_iterator<QList<ChatListRow>::const_iterator>;

    NewestFirstRows() = default;
    // Takes the rows oldest first, as they are stored.
    static NewestFirstRows fromOldestFirst(QList<ChatListRow> oldestFirst) {
        NewestFirstRows rows;
        rows._oldestFirst = std::move(oldestFirst);
        return rows;
    }

    const QList<ChatListRow>& oldestFirst() const { return _oldestFirst; }
    qsizetype size() const { return _oldestFirst.size(); }
    bool isEmpty() const { return _oldestFirst.isEmpty(); }
    const ChatListRow& at(qsizetype index) const { return _oldestFirst.at(storedIndex(index)); }
    const ChatListRow& operator[](qsizetype index) const { return at(index); }
    ChatListRow& ref(qsizetype index) { return _oldestFirst[storedIndex(index)]; }
    const ChatListRow& first() const { return _oldestFirst.constLast(); }
    const ChatListRow& constFirst() const { return first(); }
    const ChatListRow& last() const { return _oldestFirst.constFirst(); }
    const ChatListRow& constLast() const { return last(); }

    const_iterator begin() const { return const_iterator(_oldestFirst.cend()); }
    const_iterator end() const { return const_iterator(_oldestFirst.cbegin()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // `index` as the row will stand, 0 the newest, up to size() for the oldest end.
    void insert(qsizetype index, ChatListRow row) { _oldestFirst.insert(size() - index, std::move(row)); }
    void removeAt(qsizetype index) { _oldestFirst.removeAt(storedIndex(index)); }
    void removeOldest(qsizetype count) { _oldestFirst.remove(0, count); }

private:
    qsizetype storedIndex(qsizetype index) const { return _oldestFirst.size() - 1 - index; }

    QList<ChatListRow> _oldestFirst;
};

} // namespace belmiq

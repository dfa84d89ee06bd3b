#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace belmiq {

class BusyRing;
class FriendStore;
class RowListView;

// The people the signed-in user blocked, each with an Unblock button: the friend store's blocked
// list, reloaded when the list opens and redrawn on every change of the store.
class BlockedPeopleList : public QWidget {
    Q_OBJECT
public:
    // `store` none: the app's friend store.
    explicit BlockedPeopleList(FriendStore* store = nullptr, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isUnblocking(const QString& userId) const { return _unblocking.contains(userId); }
    RowListView* list() const { return _list; }
    QCoro::Task<> unblock(QString userId);

private:
    void refresh();

    FriendStore& _store;
    bool _loading = true;
    QSet<QString> _unblocking;
    BusyRing* _spinner;
    QWidget* _empty;
    QWidget* _hint;
    RowListView* _list;
};

} // namespace belmiq

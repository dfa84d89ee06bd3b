#pragma once

#include "core/models/sparks.h"
#include "features/sparks/widgets/sparks_hero.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace belmiq {

// One movement of a Sparks ledger: who or what it was, when, and the signed amount.
class SparksHistoryRow : public QWidget {
public:
    SparksHistoryRow(const SparksHistoryItem& item, bool mine, QWidget* parent = nullptr);

    static QString labelFor(const SparksHistorySource& source);
    static SparksSection::Icon iconFor(const QString& type);
    // "+30" or "−12" (with the minus sign, not a hyphen).
    static QString amountText(qint64 delta);

    QString title() const;
    QString subtitle() const;

private:
    QLabel* _title;
    QLabel* _subtitle;
};

// A paged Sparks ledger, newest first: a community's, or the user's own (`mine`). It is a column
// inside its wallet's scrolled list, and fetches the next page when that list nears its end or is
// not full yet. A failed page keeps what is shown and waits for a retry.
class ServerSparksHistory : public QWidget {
    Q_OBJECT
public:
    ServerSparksHistory(QString serverId, bool mine, QWidget* parent = nullptr);

    bool loading() const { return _loading; }
    bool failed() const { return _failed; }
    bool hasMore() const { return !_loaded || _cursor.has_value(); }
    int itemCount() const { return int(_items.size()); }

    // Completes when the page's outcome is on screen; does nothing while a page is under way,
    // after a failure or once the pages ended.
    QCoro::Task<> loadMore();
    QCoro::Task<> retry();

signals:
    void pageArrived();

protected:
    bool event(QEvent* event) override;

private:
    void followEnclosingScroll();
    void checkScroll();
    void showState();

    QString _serverId;
    bool _mine;
    QList<SparksHistoryItem> _items;
    std::optional<QString> _cursor;
    bool _loaded = false;
    bool _loading = false;
    bool _failed = false;
    QPointer<QScrollArea> _scroll;
    QMetaObject::Connection _scrollMoved;
    QMetaObject::Connection _scrollResized;
    QVBoxLayout* _rows;
    QWidget* _spinner = nullptr;
    QWidget* _empty = nullptr;
    QPushButton* _retry = nullptr;
};

} // namespace belmiq

#pragma once

#include "core/models/dm_message.h"

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListWidget;

namespace belmiq {

class Clock;

// Searches one conversation on the device: the messages the view loaded, and while a query is
// typed the older pages too, one after the other. The server is never asked to search.
class DmSearchPanel : public QWidget {
    Q_OBJECT
public:
    struct Page {
        bool hasMore = false;
        QList<DmMessage> messages;
    };
    struct Params {
        QList<DmMessage> messages; // oldest first
        bool hasMore = false;
        std::function<QCoro::Task<Page>(QString cursor)> loadOlder;
        std::function<QString(const DmMessage&)> senderName;
        std::function<std::optional<QString>(const DmMessage&)> senderAvatar;
        std::function<void(const DmMessage&)> onResult;
        std::function<void()> onClose;
        Clock* clock = nullptr;
    };
    static constexpr int kDebounceMs = 200;
    static constexpr int kMaxPages = 100;

    explicit DmSearchPanel(Params params, QWidget* parent = nullptr);

    void setQuery(const QString& text);
    // New messages of the view join the searched history.
    void addMessages(const QList<DmMessage>& messages);
    const QList<DmMessage>& results() const { return _results; }
    bool scanning() const { return _scanning; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onChanged();
    void run();
    QCoro::Task<> scanOlder();
    void showResults();
    QWidget* resultTile(const DmMessage& message, const QDateTime& now) const;
    Clock& clock() const;

    Params _params;
    QList<DmMessage> _history;
    QList<DmMessage> _results;
    bool _hasMore = false;
    bool _scanning = false;
    int _debounce = 0;
    QLineEdit* _field = nullptr;
    QLabel* _heading = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
};

} // namespace belmiq

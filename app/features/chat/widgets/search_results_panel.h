#pragma once

#include "core/models/channel.h"
#include "core/models/message.h"
#include "core/models/server.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace belmiq {

class MessageService;
class ProfileService;
class RowListView;
struct ListRow;

// The side panel that searches the messages of the open community server: every readable text
// channel and thread is asked 300 ms after the last edit, and the hits are listed by channel,
// in the host's channel order, with the query marked. A hit opens its channel at the message.
// The host makes a new panel for every server.
class SearchResultsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kDebounceMs = 300;
    static constexpr int kHeaderHeight = 64;

    struct Params {
        QList<Channel> channels; // channels, then threads
        QList<Category> categories;
        // The hat a user wears by their roles, for hosts that draw role hats; none for no hat.
        std::function<std::optional<QString>(const QString& userId)> hatLookup;
        MessageService* messages = nullptr;
        ProfileService* profiles = nullptr;
    };
    struct Group {
        QString channelId;
        QList<Message> hits;
    };

    explicit SearchResultsPanel(Params params, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    RowListView* resultList() const { return _list; }
    bool isSearching() const { return _searching; }
    bool hasSearched() const { return _searched; }
    qsizetype total() const { return _total; }
    const QList<Group>& groups() const { return _groups; }
    // What the status line under the field reads.
    QString statusText() const;

signals:
    void closeRequested();
    void jumpRequested(const QString& channelId, const QString& messageId);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onQueryChanged(const QString& text);
    QCoro::Task<> search(QString query);
    QCoro::Task<> ensureProfile(QString userId);
    void refresh();
    void rebuildRows();
    ListRow headerRow(const Group& group) const;
    ListRow hitRow(const Message& hit) const;

    Params _params;
    QLineEdit* _field = nullptr;
    QLabel* _status = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _busy = nullptr;
    QWidget* _notSearched = nullptr;
    QWidget* _noResults = nullptr;
    RowListView* _list = nullptr;
    int _debounce = 0;
    int _searchSerial = 0; // of the latest search started
    QList<Group> _groups;
    QHash<QString, QString> _channelOfHit; // message id -> channel id
    bool _searching = false;
    bool _searched = false;
    qsizetype _total = 0;
    QSet<QString> _loadingProfiles;
};

} // namespace belmiq

/*
 * Declares the directory page as one widget that keeps the current filters, the servers loaded so
 * far and pointers to its child widgets together. Getters only read that state, while loading and
 * joining are coroutines that can be suspended as the user goes on changing filters. State read
 * before an await may therefore be out of date after it.
 */
#pragma once

#include "core/models/discovery_facets.h"
#include "core/models/server.h"
#include "core/services/join_result.h"
#include "core/services/server_service.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Only pointers to these classes appear below, so forward declarations are enough here; code that
// calls into them needs their full headers.
class QGridLayout;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace belmiq {

class DiscoveryServerCard;

// The public server directory: a search with sort, official-only, category and tag filters,
// the trending row while no filter is set, and the results as cards, paged by 30 as the list
// scrolls. Only the reply of the latest first-page load is applied, and a further page adds
// only servers not shown yet.
class ServerDiscovery : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<DirectoryPage>(DiscoverQuery query)>;
    static constexpr int kPageSize = 30;
    static constexpr int kDebounceMs = 300;
    static constexpr int kLoadMoreThreshold = 300;
    static constexpr int kNarrowWidth = 640;

    // `fetch`: the directory request (the server service's unless given).
    ServerDiscovery(QSet<QString> joinedServerIds, std::function<void(QString)> onJoined, bool isStaff,
                    Fetch fetch = {}, QWidget* parent = nullptr);
    ~ServerDiscovery() override;

    void setJoinedServerIds(QSet<QString> ids);
    void setStaff(bool isStaff);

    // Returns a reference to the live list, not a snapshot. Copy it before a co_await or before
    // anything that may reload the page.
    const QList<Server>& servers() const { return _servers; }
    qint64 total() const { return _total; }
    bool isLoading() const { return _loading; }
    bool isLoadingMore() const { return _loadingMore; }
    QString query() const { return _query; }
    QString sort() const { return _sort; }
    // An empty optional means no category is chosen, so test it before dereferencing.
    std::optional<QString> category() const { return _category; }
    QStringList tags() const { return _tags; }
    bool officialOnly() const { return _officialOnly; }
    bool showsTrending() const;
    bool isDefaultView() const;
    bool hasActiveFilters() const;
    DiscoveryServerCard* cardOf(const QString& serverId) const;

    void setSort(const QString& sort);
    void selectCategory(const QString& slug);
    void toggleTag(const QString& tag);
    void setOfficialOnly(bool on);
    void clearFilters();
    void clearFacets();
    void loadMore();
    void reloadFirstPage();

    // Forgets the default-page and trending caches of the process (tests).
    static void clearCaches();

signals:
    void noticeShown(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> loadFirstPage();
    // The directory can change between two requests, which is why duplicates are dropped. With 30
    // rows a page, one new server ahead of the rest pushes the row at index 29 to index 30, and it
    // arrives again at the top of the second page.
    QCoro::Task<> loadMorePage();
    QCoro::Task<> loadFacets();
    QCoro::Task<> loadTrending();
    // The server is taken by value so that it lives in the coroutine frame. A reference into
    // _servers could dangle once the list is replaced during the wait.
    QCoro::Task<> joinServer(Server server);
    QCoro::Task<> openStaffSheet(Server server);
    DiscoverQuery queryAt(int offset) const;
    void onSearchChanged();
    void onScroll();
    void fillViewport();
    void filtersChanged();
    void showNotice(const QString& text);

    void buildToolbar();
    void refreshToolbar();
    void refreshFacets();
    void refreshResults();
    void refreshTrending();
    void layoutGrid();
    DiscoveryServerCard* makeCard(const Server& server, bool featured);
    void refreshCardRelations();
    bool narrow() const;

    // The widget's own copy, so a change in the caller's set reaches it only through
    // setJoinedServerIds().
    QSet<QString> _joinedServerIds;
    std::function<void(QString)> _onJoined;
    bool _isStaff;
    Fetch _fetch;

    QList<Server> _servers;
    qint64 _total = 0;
    // Starts true, so an empty _servers right after construction reads as still loading and not as
    // a search without results.
    bool _loading = true;
    bool _loadingMore = false;
    bool _openedWithCache = false;
    DiscoveryFacets _facets;
    QList<Server> _trending;
    QString _query;
    QString _sort = QStringLiteral("relevant");
    std::optional<QString> _category;
    QStringList _tags;
    bool _officialOnly = false;
    int _generation = 0;
    int _debounce = 0;
    QSet<QString> _joining;
    QSet<QString> _banned;
    QSet<QString> _full;

    // These raw pointers start null and must not be used before the building code has assigned
    // them.
    QLineEdit* _search = nullptr;
    QToolButton* _sortButton = nullptr;
    QPushButton* _officialChip = nullptr;
    QWidget* _facetRow = nullptr;
    QHBoxLayout* _facetLayout = nullptr;
    QStackedLayout* _results = nullptr;
    QWidget* _loader = nullptr;
    QScrollArea* _list = nullptr;
    QWidget* _trendingBox = nullptr;
    QScrollArea* _trendingScroll = nullptr;
    QHBoxLayout* _trendingLayout = nullptr;
    QToolButton* _trendingBack = nullptr;
    QToolButton* _trendingForward = nullptr;
    QWidget* _grid = nullptr;
    QWidget* _footerLoader = nullptr;
    QWidget* _empty = nullptr;
    // The hash holds one card per key, so a second card for the same server cannot live here;
    // trending cards have their own list.
    QHash<QString, DiscoveryServerCard*> _cards;
    QList<DiscoveryServerCard*> _trendingCards;
};

} // namespace belmiq

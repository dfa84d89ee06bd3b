#include "features/servers/screens/server_discovery.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/servers/widgets/discovery_server_card.h"
#include "features/servers/widgets/server_glyphs.h"
#include "features/staff/widgets/staff_sheets.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/filter_button.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kColumnMax = 250;
constexpr int kGap = 12;
constexpr int kRowHeight = 206;

struct SortOrder {
    const char* value;
    const char* labelKey;
};
constexpr SortOrder kSorts[] = {
    {"relevant", "sort_relevant"}, {"popular", "sort_popular"}, {"new", "sort_newest"}};

// The last default first page and the last trending list, shared by every page of the process.
std::optional<DirectoryPage>& defaultPageCache() {
    static std::optional<DirectoryPage> page;
    return page;
}

std::optional<QList<Server>>& trendingCache() {
    static std::optional<QList<Server>> servers;
    return servers;
}

QString sortLabel(const QString& sort) {
    for (const SortOrder& order : kSorts)
        if (sort == QLatin1String(order.value))
            return l10n::tr(QString::fromLatin1(order.labelKey));
    return l10n::tr(QStringLiteral("sort_relevant"));
}

// The servers in order, each id once.
QList<Server> uniqueById(const QList<Server>& servers, QSet<QString> seen = {}) {
    QList<Server> unique;
    for (const Server& server : servers)
        if (!seen.contains(server.id)) {
            seen.insert(server.id);
            unique.append(server);
        }
    return unique;
}

QWidget* emptyState(ServerGlyph glyph, const QString& message, QPushButton* action) {
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("discovery_empty"));
    auto* layout = new QVBoxLayout(state);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(new GlyphView(glyph, AppColors::textSecondary(), 64), 0, Qt::AlignHCenter);
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("discovery_empty_message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    followPalette(text, [text] {
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::textSecondary().name()));
    });
    layout->addWidget(text);
    if (action)
        layout->addWidget(action, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return state;
}

QToolButton* arrowButton(const char* name, ServerGlyph glyph) {
    auto* arrow = new QToolButton;
    arrow->setObjectName(QString::fromLatin1(name));
    arrow->setFixedSize(40, 40);
    arrow->setCursor(Qt::PointingHandCursor);
    followPalette(arrow, [arrow, glyph] {
        arrow->setIcon(serverGlyphIcon(glyph, AppColors::onSurface(), 20));
        arrow->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 20px; }")
                .arg(AppColors::cardBackground().name(), AppColors::divider().name()));
    });
    arrow->hide();
    return arrow;
}

} // namespace

ServerDiscovery::ServerDiscovery(QSet<QString> joinedServerIds, std::function<void(QString)> onJoined,
                                 bool isStaff, Fetch fetch, QWidget* parent)
    : QWidget(parent)
    , _joinedServerIds(std::move(joinedServerIds))
    , _onJoined(std::move(onJoined))
    , _isStaff(isStaff)
    , _fetch(std::move(fetch)) {
    setObjectName(QStringLiteral("server_discovery"));
    if (!_fetch)
        _fetch = [](DiscoverQuery query) {
            return ServerService::instance().discoverServers(std::move(query));
        };
    if (const std::optional<DirectoryPage>& cached = defaultPageCache()) {
        _servers = uniqueById(cached->servers);
        _total = cached->total;
        _loading = false;
        _openedWithCache = true;
    }
    if (trendingCache())
        _trending = *trendingCache();

    buildToolbar();
    auto* results = new QWidget;
    _results = new QStackedLayout(results);
    _loader = new QWidget;
    _loader->setObjectName(QStringLiteral("discovery_loader"));
    auto* loaderLayout = new QVBoxLayout(_loader);
    loaderLayout->addWidget(new BusyRing(32, 3), 0, Qt::AlignCenter);
    _results->addWidget(_loader);

    _list = new QScrollArea;
    _list->setObjectName(QStringLiteral("discovery_results"));
    _list->setWidgetResizable(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setStyleSheet(
        QStringLiteral("QScrollArea, #discovery_results_content { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("discovery_results_content"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    _trendingBox = new QWidget;
    _trendingBox->setObjectName(QStringLiteral("discovery_trending"));
    auto* trendingLayout = new QVBoxLayout(_trendingBox);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new GlyphView(ServerGlyph::flame, QColor(0xFFFF7043), 18));
    auto* headingText = new QLabel(l10n::tr(QStringLiteral("trending_now")));
    QFont headingFont = appFont(15);
    headingFont.setBold(true);
    headingText->setFont(headingFont);
    followTextColour(headingText, &AppColors::onSurface);
    heading->addWidget(headingText);
    heading->addStretch(1);
    trendingLayout->addLayout(heading);
    auto* trendingHolder = new QWidget;
    auto* holderLayout = new QGridLayout(trendingHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    _trendingScroll = new QScrollArea;
    _trendingScroll->setObjectName(QStringLiteral("discovery_trending_row"));
    _trendingScroll->setFrameShape(QFrame::NoFrame);
    _trendingScroll->setWidgetResizable(true);
    _trendingScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _trendingScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _trendingScroll->setStyleSheet(
        QStringLiteral("QScrollArea, #discovery_trending_cards { background: transparent; }"));
    auto* trendingCards = new QWidget;
    trendingCards->setObjectName(QStringLiteral("discovery_trending_cards"));
    _trendingLayout = new QHBoxLayout(trendingCards);
    _trendingLayout->setContentsMargins(0, 0, 0, 0);
    _trendingLayout->setSpacing(kGap - 2 * DiscoveryServerCard::kShadowMargin);
    _trendingLayout->addStretch(1);
    _trendingScroll->setWidget(trendingCards);
    holderLayout->addWidget(_trendingScroll, 0, 0);
    _trendingBack = arrowButton("discovery_trending_back", ServerGlyph::chevronLeft);
    _trendingForward = arrowButton("discovery_trending_forward", ServerGlyph::chevronRight);
    holderLayout->addWidget(_trendingBack, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    holderLayout->addWidget(_trendingForward, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    trendingLayout->addWidget(trendingHolder);
    const auto page = [this](int direction) {
        QScrollBar* bar = _trendingScroll->horizontalScrollBar();
        const int target =
            std::clamp(bar->value() + direction * int(0.8 * _trendingScroll->viewport()->width()),
                       bar->minimum(), bar->maximum());
        auto* move = new QPropertyAnimation(bar, "value", bar);
        move->setDuration(300);
        move->setEasingCurve(QEasingCurve::OutCubic);
        move->setEndValue(target);
        move->start(QAbstractAnimation::DeleteWhenStopped);
    };
    connect(_trendingBack, &QToolButton::clicked, this, [page] { page(-1); });
    connect(_trendingForward, &QToolButton::clicked, this, [page] { page(1); });
    const auto arrows = [this] {
        const QScrollBar* bar = _trendingScroll->horizontalScrollBar();
        const bool wide = !narrow();
        _trendingBack->setVisible(wide && bar->value() > bar->minimum() + 0.5);
        _trendingForward->setVisible(wide && bar->value() < bar->maximum() - 0.5);
    };
    connect(_trendingScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, arrows);
    connect(_trendingScroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, arrows);
    contentLayout->addWidget(_trendingBox);

    _grid = new QWidget;
    _grid->setObjectName(QStringLiteral("discovery_grid"));
    contentLayout->addWidget(_grid);
    _footerLoader = new BusyRing(20, 2);
    _footerLoader->setObjectName(QStringLiteral("discovery_loading_more"));
    _footerLoader->setFixedHeight(20 + 48);
    contentLayout->addWidget(_footerLoader);
    contentLayout->addStretch(1);
    _list->setWidget(content);
    _results->addWidget(_list);
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &ServerDiscovery::onScroll);
    // The scroll bar coming or going changes the width the grid has.
    _list->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(_search->parentWidget());
    auto* facetScroll = new QScrollArea;
    facetScroll->setObjectName(QStringLiteral("discovery_facets"));
    facetScroll->setFrameShape(QFrame::NoFrame);
    facetScroll->setFixedHeight(32 + 10);
    facetScroll->setWidgetResizable(true);
    facetScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    facetScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    facetScroll->setStyleSheet(
        QStringLiteral("QScrollArea, #discovery_facet_row { background: transparent; }"));
    _facetRow = new QWidget;
    _facetRow->setObjectName(QStringLiteral("discovery_facet_row"));
    _facetLayout = new QHBoxLayout(_facetRow);
    _facetLayout->setContentsMargins(0, 10, 0, 0);
    _facetLayout->setSpacing(8);
    facetScroll->setWidget(_facetRow);
    layout->addWidget(facetScroll);
    layout->addSpacing(12);
    layout->addWidget(results, 1);

    // The toolbar, the facets and an empty state copy theme colours into style sheets and icons.
    followPalette(this, [this] {
        refreshToolbar();
        refreshFacets();
        refreshResults();
    });
    spawn(loadFirstPage(), this, QStringLiteral("loading the server directory"));
    spawn(loadFacets(), this, QStringLiteral("loading the directory's facets"));
    spawn(loadTrending(), this, QStringLiteral("loading the trending servers"));
}

ServerDiscovery::~ServerDiscovery() {
    Clock::instance().cancel(_debounce);
}

void ServerDiscovery::clearCaches() {
    defaultPageCache().reset();
    trendingCache().reset();
}

bool ServerDiscovery::narrow() const {
    return width() < kNarrowWidth;
}

bool ServerDiscovery::isDefaultView() const {
    return _query.isEmpty() && !_category && _tags.isEmpty() && _sort == u"relevant" && !_officialOnly;
}

bool ServerDiscovery::showsTrending() const {
    return !_trending.isEmpty() && _query.isEmpty() && !_category && _tags.isEmpty() && !_officialOnly;
}

bool ServerDiscovery::hasActiveFilters() const {
    return !_query.isEmpty() || _category || !_tags.isEmpty() || _officialOnly;
}

DiscoveryServerCard* ServerDiscovery::cardOf(const QString& serverId) const {
    return _cards.value(serverId);
}

void ServerDiscovery::setJoinedServerIds(QSet<QString> ids) {
    _joinedServerIds = std::move(ids);
    refreshCardRelations();
}

void ServerDiscovery::setStaff(bool isStaff) {
    if (isStaff == _isStaff)
        return;
    _isStaff = isStaff;
    // The staff button is part of each card: cards are made anew.
    qDeleteAll(_cards);
    _cards.clear();
    qDeleteAll(_trendingCards);
    _trendingCards.clear();
    refreshResults();
    refreshTrending();
}

DiscoverQuery ServerDiscovery::queryAt(int offset) const {
    DiscoverQuery query;
    if (!_query.isEmpty())
        query.query = _query;
    query.category = _category;
    if (!_tags.isEmpty())
        query.tags = _tags;
    query.sort = _sort;
    query.onlineOnly = true;
    query.officialOnly = _officialOnly;
    query.limit = kPageSize;
    query.offset = offset;
    return query;
}

void ServerDiscovery::reloadFirstPage() {
    spawn(loadFirstPage(), this, QStringLiteral("loading the server directory"));
}

QCoro::Task<> ServerDiscovery::loadFirstPage() {
    StillShown shown(this);
    const int generation = ++_generation;
    if (!std::exchange(_openedWithCache, false)) {
        _loading = true;
        refreshResults();
    }
    auto fetching = _fetch(queryAt(0));
    const DirectoryPage page = co_await fetching;
    // A newer first page is on its way: this reply is about filters no longer applied.
    if (!shown || generation != _generation)
        co_return;
    _servers = uniqueById(page.servers);
    _total = page.total;
    _loading = false;
    _loadingMore = false;
    if (isDefaultView())
        defaultPageCache() = DirectoryPage{_servers, _total};
    refreshResults();
    fillViewport();
}

void ServerDiscovery::loadMore() {
    if (_loadingMore || _servers.size() >= _total)
        return;
    spawn(loadMorePage(), this, QStringLiteral("loading more of the server directory"));
}

QCoro::Task<> ServerDiscovery::loadMorePage() {
    StillShown shown(this);
    const int generation = _generation;
    _loadingMore = true;
    _footerLoader->setVisible(true);
    auto fetching = _fetch(queryAt(int(_servers.size())));
    const DirectoryPage page = co_await fetching;
    if (!shown || generation != _generation)
        co_return;
    QSet<QString> shownIds;
    for (const Server& server : std::as_const(_servers))
        shownIds.insert(server.id);
    // The listing may have moved between the requests: only servers not shown yet are added.
    _servers += uniqueById(page.servers, shownIds);
    _total = page.total;
    _loadingMore = false;
    refreshResults();
    fillViewport();
}

void ServerDiscovery::onScroll() {
    const QScrollBar* bar = _list->verticalScrollBar();
    if (bar->value() >= bar->maximum() - kLoadMoreThreshold && _servers.size() < _total && !_loadingMore)
        loadMore();
}

void ServerDiscovery::fillViewport() {
    afterNextFrame(this, [shown = QPointer<ServerDiscovery>(this)] {
        if (!shown || shown->_results->currentWidget() != shown->_list)
            return;
        if (shown->_list->verticalScrollBar()->maximum() <= kLoadMoreThreshold &&
            shown->_servers.size() < shown->_total && !shown->_loadingMore)
            shown->loadMore();
    });
}

QCoro::Task<> ServerDiscovery::loadFacets() {
    StillShown shown(this);
    auto loading = ServerService::instance().fetchDiscoveryFacets();
    DiscoveryFacets facets = co_await loading;
    if (!shown)
        co_return;
    _facets = std::move(facets);
    refreshToolbar();
    refreshFacets();
}

QCoro::Task<> ServerDiscovery::loadTrending() {
    StillShown shown(this);
    auto loading = ServerService::instance().fetchTrendingServers();
    QList<Server> trending = co_await loading;
    if (!shown)
        co_return;
    trendingCache() = trending;
    _trending = uniqueById(trending);
    refreshTrending();
    refreshResults();
}

void ServerDiscovery::onSearchChanged() {
    Clock::instance().cancel(_debounce);
    _debounce = Clock::instance().singleShot(kDebounceMs, this, [this] {
        _debounce = 0;
        _query = _search->text().trimmed();
        filtersChanged();
    });
}

void ServerDiscovery::filtersChanged() {
    refreshToolbar();
    refreshFacets();
    refreshTrending();
    spawn(loadFirstPage(), this, QStringLiteral("loading the server directory"));
}

void ServerDiscovery::setSort(const QString& sort) {
    if (sort == _sort)
        return;
    _sort = sort;
    filtersChanged();
}

void ServerDiscovery::selectCategory(const QString& slug) {
    if (_category == slug)
        _category.reset();
    else
        _category = slug;
    filtersChanged();
}

void ServerDiscovery::toggleTag(const QString& tag) {
    if (_tags.contains(tag))
        _tags.removeAll(tag);
    else
        _tags.append(tag);
    filtersChanged();
}

void ServerDiscovery::setOfficialOnly(bool on) {
    if (on == _officialOnly)
        return;
    _officialOnly = on;
    filtersChanged();
}

void ServerDiscovery::clearFacets() {
    if (!_category && _tags.isEmpty())
        return;
    _category.reset();
    _tags.clear();
    filtersChanged();
}

void ServerDiscovery::clearFilters() {
    Clock::instance().cancel(std::exchange(_debounce, 0));
    const QSignalBlocker quiet(_search);
    _search->clear();
    _query.clear();
    _category.reset();
    _tags.clear();
    _officialOnly = false;
    _sort = QStringLiteral("relevant");
    filtersChanged();
}

void ServerDiscovery::buildToolbar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("discovery_toolbar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("discovery_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("search_servers")));
    _search->setMinimumHeight(44);
    QAction* searchIcon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    followPalette(_search, [search = _search, searchIcon] {
        searchIcon->setIcon(serverGlyphIcon(ServerGlyph::search, AppColors::textSecondary(), 18));
        search->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                           " padding: 0 10px; font-size: 14px; }")
                .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name(),
                     AppColors::divider().name()));
    });
    connect(_search, &QLineEdit::textChanged, this, &ServerDiscovery::onSearchChanged);
    layout->addWidget(_search, 1);

    _sortButton = new QToolButton;
    _sortButton->setObjectName(QStringLiteral("discovery_sort_button"));
    _sortButton->setMinimumHeight(44);
    _sortButton->setPopupMode(QToolButton::InstantPopup);
    _sortButton->setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(_sortButton);
    menu->setObjectName(QStringLiteral("discovery_sort_menu"));
    auto* group = new QActionGroup(menu);
    for (const SortOrder& order : kSorts) {
        QAction* action = menu->addAction(l10n::tr(QString::fromLatin1(order.labelKey)));
        action->setObjectName(QStringLiteral("sort_") + QString::fromLatin1(order.value));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, value = QString::fromLatin1(order.value)] { setSort(value); });
    }
    _sortButton->setMenu(menu);
    layout->addWidget(_sortButton);

    _officialChip = new QPushButton;
    _officialChip->setObjectName(QStringLiteral("discovery_official_chip"));
    _officialChip->setCheckable(true);
    _officialChip->setCursor(Qt::PointingHandCursor);
    _officialChip->setMinimumHeight(44);
    connect(_officialChip, &QPushButton::clicked, this, [this] { setOfficialOnly(!_officialOnly); });
    layout->addWidget(_officialChip);
}

void ServerDiscovery::refreshToolbar() {
    const bool isNarrow = narrow();
    const bool sorted = _sort != u"relevant";
    const QColor sortColor = sorted ? AppColors::primary() : AppColors::onSurface();
    _sortButton->setIcon(
        serverGlyphIcon(isNarrow ? ServerGlyph::sort : ServerGlyph::chevronDown, sortColor, 18));
    _sortButton->setText(isNarrow ? QString() : sortLabel(_sort));
    _sortButton->setToolButtonStyle(isNarrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    _sortButton->setLayoutDirection(
        isNarrow ? layoutDirection()
                 : (layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft));
    _sortButton->setToolTip(
        l10n::trArgs(QStringLiteral("sort_by_value"), {{QStringLiteral("sort"), sortLabel(_sort)}}));
    if (isNarrow)
        _sortButton->setFixedSize(44, 44);
    else {
        _sortButton->setMinimumSize(0, 44);
        _sortButton->setMaximumSize(QWIDGETSIZE_MAX, 44);
    }
    _sortButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: %4px; padding: 0 12px; font-size: 13px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(AppColors::cardBackground().name(), AppColors::onSurface().name(),
                 (sorted && isNarrow ? AppColors::primary() : AppColors::divider()).name(),
                 isNarrow ? QStringLiteral("12") : QStringLiteral("22")));
    for (QAction* action : _sortButton->menu()->actions())
        action->setChecked(action->objectName() == QStringLiteral("sort_") + _sort);

    _officialChip->setChecked(_officialOnly);
    QString label = l10n::tr(QStringLiteral("official_filter"));
    if (_facets.officialTotal > 0)
        label += QStringLiteral("  ") + QString::number(_facets.officialTotal);
    _officialChip->setText(label);
    _officialChip->setIcon(serverGlyphIcon(
        ServerGlyph::verified, _officialOnly ? QColor(Qt::white) : AppColors::textSecondary(), 16));
    const int padding = isNarrow ? 10 : 14;
    _officialChip->setFixedHeight(isNarrow ? 32 : 44);
    _officialChip->setStyleSheet(
        _officialOnly
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                             " padding: 0 %3px; font-weight: 600; font-size: 13px; }")
                  .arg(AppColors::primary().name())
                  .arg(isNarrow ? 16 : 22)
                  .arg(padding)
            : QStringLiteral(
                  "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                  " padding: 0 %5px; font-size: 13px; }")
                  .arg(AppColors::cardBackground().name(), AppColors::textSecondary().name(),
                       AppColors::divider().name())
                  .arg(isNarrow ? 16 : 22)
                  .arg(padding));
}

void ServerDiscovery::refreshFacets() {
    while (QLayoutItem* item = _facetLayout->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != _officialChip)
            widget->deleteLater();
        delete item;
    }
    const bool isNarrow = narrow();
    // The official chip lives in the toolbar on a wide page and leads the facet row on a narrow one.
    auto* toolbar = static_cast<QHBoxLayout*>(_search->parentWidget()->layout());
    QList<TagFacet> browsable;
    for (const TagFacet& tag : std::as_const(_facets.topTags))
        if (tag.count >= 2)
            browsable << tag;
    const bool anything = !_facets.categories.isEmpty() || !browsable.isEmpty();
    const auto divider = [this] {
        auto* line = new QWidget;
        line->setFixedSize(1, 20);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name()));
        _facetLayout->addWidget(line, 0, Qt::AlignVCenter);
    };
    if (isNarrow) {
        _facetLayout->addWidget(_officialChip);
        if (anything)
            divider();
    } else if (toolbar->indexOf(_officialChip) < 0) {
        toolbar->addWidget(_officialChip);
    }
    if (anything) {
        auto* all = new FilterButton(l10n::tr(QStringLiteral("all")));
        all->setObjectName(QStringLiteral("discovery_facet_all"));
        all->setSelected(!_category && _tags.isEmpty());
        connect(all, &FilterButton::clicked, this, &ServerDiscovery::clearFacets);
        _facetLayout->addWidget(all);
    }
    for (const CategoryFacet& category : std::as_const(_facets.categories)) {
        auto* button =
            new FilterButton(l10n::trOr(QStringLiteral("category_") + category.slug, category.slug));
        button->setObjectName(QStringLiteral("discovery_category_") + category.slug);
        button->setSelected(_category == category.slug);
        button->setCount(int(category.count));
        connect(button, &FilterButton::clicked, this, [this, slug = category.slug] { selectCategory(slug); });
        _facetLayout->addWidget(button);
    }
    if (!_facets.categories.isEmpty() && !browsable.isEmpty())
        divider();
    for (const TagFacet& tag : std::as_const(browsable)) {
        auto* button = new FilterButton(tag.tag);
        button->setObjectName(QStringLiteral("discovery_tag_") + tag.tag);
        button->setSelected(_tags.contains(tag.tag));
        button->setCount(int(tag.count));
        connect(button, &FilterButton::clicked, this, [this, name = tag.tag] { toggleTag(name); });
        _facetLayout->addWidget(button);
    }
    _facetLayout->addStretch(1);
    _facetRow->parentWidget()->parentWidget()->setVisible(isNarrow || anything);
}

DiscoveryServerCard* ServerDiscovery::makeCard(const Server& server, bool featured) {
    DiscoveryServerCard::Actions actions;
    QPointer<ServerDiscovery> page(this);
    actions.join = [page, server] {
        if (page)
            spawn(page->joinServer(server), page, QStringLiteral("joining a listed server"));
    };
    actions.open = [page, id = server.id] {
        if (page && page->_onJoined)
            page->_onJoined(id);
    };
    actions.tag = [page](const QString& tag) {
        if (page)
            page->toggleTag(tag);
    };
    actions.category = [page](const QString& slug) {
        if (page)
            page->selectCategory(slug);
    };
    if (_isStaff)
        actions.staffListing = [page, server] {
            if (page)
                spawn(page->openStaffSheet(server), page, QStringLiteral("opening the staff listing sheet"));
        };
    DiscoveryServerCard::Relation relation{_joinedServerIds.contains(server.id), _joining.contains(server.id),
                                           _banned.contains(server.id), _full.contains(server.id)};
    const auto variant = !featured  ? DiscoveryServerCard::Variant::normal
                         : narrow() ? DiscoveryServerCard::Variant::featuredDense
                                    : DiscoveryServerCard::Variant::featured;
    return new DiscoveryServerCard(server, relation, std::move(actions), variant);
}

void ServerDiscovery::refreshCardRelations() {
    const auto relationOf = [this](const QString& id) {
        return DiscoveryServerCard::Relation{_joinedServerIds.contains(id), _joining.contains(id),
                                             _banned.contains(id), _full.contains(id)};
    };
    for (DiscoveryServerCard* card : std::as_const(_cards))
        card->setRelation(relationOf(card->server().id));
    for (DiscoveryServerCard* card : std::as_const(_trendingCards))
        card->setRelation(relationOf(card->server().id));
}

void ServerDiscovery::refreshTrending() {
    const bool show = showsTrending();
    _trendingBox->setVisible(show);
    QStringList wanted;
    for (const Server& server : std::as_const(_trending))
        wanted << server.id;
    QStringList have;
    for (DiscoveryServerCard* card : std::as_const(_trendingCards))
        have << card->server().id;
    if (wanted == have)
        return;
    qDeleteAll(_trendingCards);
    _trendingCards.clear();
    const bool isNarrow = narrow();
    const int cardWidth = (isNarrow ? 240 : 300) + 2 * DiscoveryServerCard::kShadowMargin;
    const int rowHeight = (isNarrow ? 200 : 244) - 30 + 2 * DiscoveryServerCard::kShadowMargin;
    for (const Server& server : std::as_const(_trending)) {
        DiscoveryServerCard* card = makeCard(server, true);
        card->setFixedSize(cardWidth, rowHeight);
        _trendingLayout->insertWidget(_trendingLayout->count() - 1, card);
        _trendingCards << card;
    }
    _trendingScroll->setFixedHeight(rowHeight);
}

void ServerDiscovery::refreshResults() {
    _footerLoader->setVisible(_loadingMore);
    if (_loading) {
        _results->setCurrentWidget(_loader);
        return;
    }
    if (_servers.isEmpty()) {
        delete _empty;
        auto* clear = new QPushButton(l10n::tr(QStringLiteral("clear_filters")));
        clear->setObjectName(QStringLiteral("clear_filters"));
        clear->setFlat(true);
        clear->setCursor(Qt::PointingHandCursor);
        clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; }")
                                 .arg(AppColors::primary().name()));
        connect(clear, &QPushButton::clicked, this, &ServerDiscovery::clearFilters);
        const bool filtered = hasActiveFilters();
        if (!filtered)
            delete std::exchange(clear, nullptr);
        _empty = emptyState(
            filtered ? ServerGlyph::filterOff : ServerGlyph::searchOff,
            l10n::tr(filtered ? QStringLiteral("no_results_filters") : QStringLiteral("no_public_servers")),
            clear);
        _results->addWidget(_empty);
        _results->setCurrentWidget(_empty);
        return;
    }
    _results->setCurrentWidget(_list);
    layoutGrid();
}

void ServerDiscovery::layoutGrid() {
    QSet<QString> trendingIds;
    if (showsTrending())
        for (const Server& server : std::as_const(_trending))
            trendingIds.insert(server.id);
    QList<DiscoveryServerCard*> shownCards;
    QSet<QString> keep;
    for (const Server& server : std::as_const(_servers)) {
        if (trendingIds.contains(server.id))
            continue;
        keep.insert(server.id);
        DiscoveryServerCard* card = _cards.value(server.id);
        if (!card) {
            card = makeCard(server, false);
            card->setParent(_grid);
            _cards.insert(server.id, card);
        } else {
            card->setServer(server);
        }
        shownCards << card;
    }
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (!keep.contains(it.key())) {
            it.value()->deleteLater();
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    // The page's own margins already hold the results in line with the toolbar.
    const int padding = 0;
    const int inner = std::max(0, _list->viewport()->width() - 2 * padding);
    int columns = 1;
    if (inner >= 420)
        columns = std::max(1, int(std::ceil(double(inner + kGap) / (kColumnMax + kGap))));
    const double columnWidth = columns > 1 ? double(inner - (columns - 1) * kGap) / columns : inner;
    const int margin = DiscoveryServerCard::kShadowMargin;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < shownCards.size(); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        const int x = int(padding + column * (columnWidth + kGap));
        const int left = rtl ? _list->viewport()->width() - x - int(columnWidth) : x;
        shownCards[i]->setGeometry(left - margin, row * (kRowHeight + kGap) - margin + margin,
                                   int(columnWidth) + 2 * margin, kRowHeight + 2 * margin);
        shownCards[i]->show();
    }
    const int rows = (int(shownCards.size()) + columns - 1) / columns;
    _grid->setFixedHeight(rows > 0 ? rows * kRowHeight + (rows - 1) * kGap + 2 * margin : 0);
    static_cast<QVBoxLayout*>(_trendingBox->layout())
        ->setContentsMargins(padding, 0, padding, narrow() ? 14 : 18);
}

bool ServerDiscovery::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::Resize && !_loading && !_servers.isEmpty())
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void ServerDiscovery::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool isNarrow = narrow();
    const int padding = isNarrow ? 12 : 24;
    layout()->setContentsMargins(padding, padding, padding, 0);
    refreshToolbar();
    refreshFacets();
    if (!_loading && !_servers.isEmpty())
        afterNextFrame(this, [shown = QPointer<ServerDiscovery>(this)] {
            if (shown)
                shown->layoutGrid();
        });
}

QCoro::Task<> ServerDiscovery::joinServer(Server server) {
    StillShown shown(this);
    if (server.id.isEmpty() || server.apiUrl.isEmpty())
        co_return;
    _joining.insert(server.id);
    refreshCardRelations();
    auto joining = ServerService::instance().joinPublicServer(server.apiUrl, server.id);
    const JoinResult result = co_await joining;
    if (!shown)
        co_return;
    _joining.remove(server.id);
    if (std::holds_alternative<JoinOk>(result)) {
        refreshCardRelations();
        if (_onJoined)
            _onJoined(server.id);
        co_return;
    }
    if (const auto* full = std::get_if<JoinFull>(&result)) {
        _full.insert(server.id);
        showNotice(full->limit ? l10n::trArgs(QStringLiteral("server_full_limit"),
                                              {{QStringLiteral("limit"), QString::number(*full->limit)}})
                               : l10n::tr(QStringLiteral("server_full_message")));
    } else if (std::holds_alternative<JoinBanned>(result)) {
        _banned.insert(server.id);
    } else if (std::holds_alternative<JoinInviteInvalid>(result)) {
        showNotice(l10n::tr(QStringLiteral("invalid_invite_code")));
    } else if (std::holds_alternative<JoinGuestsNotAllowed>(result)) {
        showNotice(l10n::tr(QStringLiteral("join_guests_not_allowed")));
    } else if (std::holds_alternative<JoinRateLimited>(result)) {
        showNotice(l10n::tr(QStringLiteral("join_rate_limited")));
    } else {
        showNotice(l10n::tr(QStringLiteral("error_prefix")));
    }
    refreshCardRelations();
}

QCoro::Task<> ServerDiscovery::openStaffSheet(Server server) {
    StillShown shown(this);
    co_await showStaffServerSheet(this, server);
    if (shown)
        reloadFirstPage();
}

void ServerDiscovery::showNotice(const QString& text) {
    emit noticeShown(text);
    showTransientNotice(text);
}

} // namespace belmiq

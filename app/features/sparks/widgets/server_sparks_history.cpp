/*
 * Shows a Sparks ledger page by page, as rows inside whichever scroll area encloses the list.
 * loadMore() fetches the page at _cursor and appends its rows; checkScroll() asks for another when
 * little is left to scroll, so a ledger shorter than the view keeps loading without the user. The
 * flags _loading, _failed and _loaded, together with the cursor, decide both whether a fetch may
 * start and what showState() puts below the rows. After a failure nothing more is fetched until
 * retry() clears it.
 */
#include "features/sparks/widgets/server_sparks_history.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/sparks_service.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/text/message_time.h"
#include "features/sparks/widgets/sparks_wallet_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/people_icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Below this many pixels left to scroll, the next page is fetched.
constexpr int kNearEnd = 400;

// Both directions of a gift share one label, and the title of the row tells them apart. A type
// missing from the table gets the general label instead of an empty one.
QString labelKeyOf(const QString& type) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("gift"), QStringLiteral("sparks_history_gift")},
        {QStringLiteral("gift_out"), QStringLiteral("sparks_history_gift")},
        {QStringLiteral("topup"), QStringLiteral("sparks_history_topup")},
        {QStringLiteral("quest"), QStringLiteral("sparks_history_quest")},
        {QStringLiteral("marble_world_win"), QStringLiteral("sparks_history_marble_win")},
        {QStringLiteral("purchase"), QStringLiteral("sparks_history_purchase")},
        {QStringLiteral("refund"), QStringLiteral("sparks_history_refund")},
        {QStringLiteral("chargeback"), QStringLiteral("sparks_history_chargeback")},
        {QStringLiteral("dispute_won"), QStringLiteral("sparks_history_dispute_won")},
        {QStringLiteral("admin"), QStringLiteral("sparks_history_admin")},
        {QStringLiteral("starter"), QStringLiteral("sparks_history_starter")}};
    return keys.value(type, QStringLiteral("sparks_history_other"));
}

// The kind's icon on a faint disc of the accent.
class HistoryKindBadge : public QWidget {
public:
    explicit HistoryKindBadge(SparksSection::Icon icon)
        : _icon(icon) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor disc = AppColors::primary();
        disc.setAlphaF(0.15f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(rect());
        paintSparksIconOf(painter, _icon, QRectF(9, 9, 18, 18), AppColors::primary());
    }

private:
    SparksSection::Icon _icon;
};

QColor amountColour(qint64 delta) {
    return delta > 0 ? AppColors::pick(QColor(0x10B981), QColor(0x035E44))
                     : AppColors::pick(QColor(0xE57373), QColor(0xA8231C));
}

} // namespace

// The title depends on whose ledger it is. In a community's ledger a person's entry is titled with
// that person's name; a gift_out is titled with the community that received it; other entries have
// their label as the title. In the first two cases the label moves into the subtitle, before the
// time.
SparksHistoryRow::SparksHistoryRow(const SparksHistoryItem& item, bool mine, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sparks_history_%1").arg(item.id));
    const SparksHistorySource& source = item.source;
    const QString label = labelFor(source);
    const QString time = formatMessageTime(
        item.time.toUTC().toString(Qt::ISODateWithMs), Clock::instance().now(),
        [](const QString& key) { return l10n::tr(key); }, QLocale(l10n::getDateLocale()));
    const bool showPerson = source.fromPerson() && !mine;
    const bool giftOut = source.type == u"gift_out";
    QString title = label;
    // Missing and empty names are both caught by the value_or() test, so the last branch of each
    // choice reads only a value that exists.
    if (showPerson)
        title = source.userName.value_or(QString()).isEmpty()
                    ? l10n::tr(QStringLiteral("sparks_history_a_supporter"))
                    : *source.userName;
    else if (giftOut)
        title = source.serverName.value_or(QString()).isEmpty()
                    ? l10n::tr(QStringLiteral("sparks_history_server_gone"))
                    : *source.serverName;

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    line->addWidget(new HistoryKindBadge(iconFor(source.type)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = sparksText(title, 14, AppColors::onSurface(), QFont::DemiBold);
    _title->setWordWrap(false);
    _title->setMinimumWidth(40);
    // The title may be cut when the row is narrow, so the tooltip carries the full text.
    _title->setToolTip(title);
    _title->setObjectName(QStringLiteral("sparks_history_title_%1").arg(item.id));
    _subtitle = sparksText(showPerson || giftOut ? label + QStringLiteral(" · ") + time : time, 12,
                           AppColors::textTertiary());
    _subtitle->setWordWrap(false);
    _subtitle->setMinimumWidth(40);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    line->addLayout(texts, 1);

    // Always left to right, also in a right-to-left language.
    auto* amount = new QWidget;
    amount->setObjectName(QStringLiteral("sparks_history_amount_%1").arg(item.id));
    amount->setLayoutDirection(Qt::LeftToRight);
    auto* amountLine = new QHBoxLayout(amount);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->setSpacing(3);
    const QColor colour = amountColour(item.delta);
    QLabel* figure = sparksText(amountText(item.delta), 14, colour, QFont::Bold);
    figure->setWordWrap(false);
    figure->setObjectName(QStringLiteral("sparks_history_figure"));
    amountLine->addWidget(figure);
    amountLine->addWidget(new SparksIconBox(PeopleIcon::sparkles, 14, colour));
    line->addWidget(amount);
}

// A purchase without an item name falls through to the plain purchase label, so no sentence with a
// gap in it appears.
QString SparksHistoryRow::labelFor(const SparksHistorySource& source) {
    if (source.type == u"purchase" && !source.itemName.isEmpty())
        return l10n::trArgs(QStringLiteral("sparks_history_purchase_item"),
                            {{QStringLiteral("item"), source.itemName}});
    return l10n::tr(labelKeyOf(source.type));
}

// The table has the same keys as labelKeyOf(). A new type needs an entry in both, or its row shows
// the general label or the general icon.
SparksSection::Icon SparksHistoryRow::iconFor(const QString& type) {
    static const QHash<QString, SparksSection::Icon> icons{
        {QStringLiteral("gift"), SparksIcon::gift},
        {QStringLiteral("gift_out"), SparksIcon::volunteer},
        {QStringLiteral("topup"), SparksIcon::addCard},
        {QStringLiteral("quest"), PeopleIcon::flag},
        {QStringLiteral("marble_world_win"), SparksIcon::trophy},
        {QStringLiteral("purchase"), SparksIcon::storefront},
        {QStringLiteral("refund"), PeopleIcon::undo},
        {QStringLiteral("chargeback"), PeopleIcon::gavel},
        {QStringLiteral("dispute_won"), PeopleIcon::verified},
        {QStringLiteral("admin"), SparksIcon::supportAgent},
        {QStringLiteral("starter"), SparksIcon::celebration}};
    return icons.value(type, PeopleIcon::tune);
}

// Writes the sign itself and formats the digits from the positive value, so a spend does not get
// two signs: 25 becomes +25, and -25 becomes the minus sign U+2212 followed by 25.
QString SparksHistoryRow::amountText(qint64 delta) {
    if (delta > 0)
        return QStringLiteral("+") + QString::number(delta);
    return QString(QChar(0x2212)) + QString::number(delta < 0 ? -delta : 0);
}

QString SparksHistoryRow::title() const {
    return _title->text();
}

QString SparksHistoryRow::subtitle() const {
    return _subtitle->text();
}

ServerSparksHistory::ServerSparksHistory(QString serverId, bool mine, QWidget* parent)
    : QWidget(parent)
    , _serverId(std::move(serverId))
    , _mine(mine) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The rows have a layout of their own inside the column, so whatever showState() appends to
    // the column stands below them, however many pages arrive later.
    _rows = new QVBoxLayout;
    _rows->setSpacing(0);
    column->addLayout(_rows);
    showState();
    spawn(loadMore(), this, QStringLiteral("loading the Sparks history"));
}

// Fetches one page and appends it. It may be called at any time, from scrolling, layout changes or
// retry(), because it turns away the calls that must not start a fetch.
QCoro::Task<> ServerSparksHistory::loadMore() {
    // Three reasons not to start: a fetch is already running, a failure waits for retry(), or the
    // ledger has ended. The last needs _loaded as well, since the cursor is also empty before the
    // first page.
    if (_loading || _failed || (_loaded && !_cursor))
        co_return;
    StillShown shown(this);
    _loading = true;
    showState();
    // Stays empty when the fetch throws, which is how the code after the wait tells a failure from
    // a page without items.
    std::optional<SparksHistoryPage> page;
    try {
        // A named task: g++ 12 mishandles the choice written inside the co_await.
        QCoro::Task<SparksHistoryPage> fetch =
            _mine ? SparksService::myHistory(_cursor) : SparksService::serverHistory(_serverId, _cursor);
        SparksHistoryPage read = co_await std::move(fetch);
        page = std::move(read);
    } catch (...) {
    }
    if (!shown)
        co_return;
    _loading = false;
    if (!page) {
        // Stops the automatic loading, so that scrolling does not repeat a failing request again
        // and again. The rows and the cursor are kept, and a retry asks for the same page.
        _failed = true;
        showState();
        emit pageArrived();
        co_return;
    }
    for (const SparksHistoryItem& item : page->items) {
        _items.append(item);
        auto* row = new SparksHistoryRow(item, _mine);
        _rows->addWidget(row);
        row->show(); // now, so that the next scroll check measures it
    }
    // An empty cursor means the end, just like a missing one. Kept as it is, it would pass the
    // check at the top and start another fetch.
    _cursor = page->nextCursor && !page->nextCursor->isEmpty() ? page->nextCursor : std::nullopt;
    _loaded = true;
    showState();
    if (_cursor) {
        // A short ledger keeps going until the list is full or the pages end.
        QPointer<ServerSparksHistory> self(this);
        afterNextFrame(this, [self] {
            if (self)
                self->checkScroll();
        });
    }
    emit pageArrived();
}

// The flag has to be cleared first, or loadMore() would return at once.
QCoro::Task<> ServerSparksHistory::retry() {
    _failed = false;
    co_await loadMore();
}

// The list is created before it is put into a scroll area, so the search runs again on these
// events. ParentChange reaches only the widget that was moved itself; Show covers the case where
// one of its ancestors was moved.
bool ServerSparksHistory::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followEnclosingScroll();
    return handled;
}

// Walks up to the nearest QScrollArea and listens to its vertical bar. If it is the one already
// followed, nothing happens, so repeated Show events do not connect the slots twice.
void ServerSparksHistory::followEnclosingScroll() {
    QScrollArea* enclosing = nullptr;
    for (QWidget* up = parentWidget(); up && !enclosing; up = up->parentWidget())
        enclosing = qobject_cast<QScrollArea*>(up);
    if (enclosing == _scroll)
        return;
    // The old area must no longer trigger loads for this list. On the first call both connections
    // are still empty, and disconnecting those has no effect.
    disconnect(_scrollMoved);
    disconnect(_scrollResized);
    _scroll = enclosing;
    if (!enclosing)
        return;
    QScrollBar* bar = enclosing->verticalScrollBar();
    _scrollMoved = connect(bar, &QScrollBar::valueChanged, this, &ServerSparksHistory::checkScroll);
    // The range changes when rows are added or the window is resized. Either can bring the end
    // near without the position moving, so valueChanged alone would miss it.
    _scrollResized = connect(bar, &QScrollBar::rangeChanged, this, &ServerSparksHistory::checkScroll);
}

// Starts the next page when the end is near. With a maximum of 1000, position 650 leaves 350 and
// fetches, while position 500 leaves 500 and does not. Content shorter than the view has a maximum
// of 0, so it always counts as near the end, and loadMore() stops the chain when the cursor runs
// out.
void ServerSparksHistory::checkScroll() {
    if (!_scroll || !_scroll->widget() || !_scroll->isVisible())
        return;
    // The rows just added count only once the list has been laid out around them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QScrollBar* bar = _scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() < kNearEnd)
        spawn(loadMore(), this, QStringLiteral("loading more of the Sparks history"));
}

void ServerSparksHistory::showState() {
    // Later, not now: the retry button may be the one whose click is being delivered.
    for (QWidget* shown : {_spinner, _empty, static_cast<QWidget*>(_retry)})
        if (shown) {
            // Hidden at once, because deleteLater() waits for the event loop and the old widget
            // would otherwise stand beside its replacement until then.
            shown->hide();
            shown->deleteLater();
        }
    // Forgotten right away, so the next call does not touch widgets that have been deleted in the
    // meantime.
    _spinner = nullptr;
    _empty = nullptr;
    _retry = nullptr;
    // The constructor installed a QVBoxLayout on this widget, which is what this cast relies on.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Before the first page the larger ring stands for the whole list, even if the fetch has not
    // begun. Later pages get the smaller one below the rows.
    if (!_loaded && !_failed) {
        _spinner = new BusyRing(24, 2);
        _spinner->setContentsMargins(16, 16, 16, 16);
        column->addWidget(_spinner, 0, Qt::AlignCenter);
    } else if (_loading) {
        _spinner = new BusyRing(20, 2);
        column->addWidget(_spinner, 0, Qt::AlignCenter);
    }
    // Only a page that really arrived can show the ledger to be empty; before that, and after a
    // failure, this text would claim too much.
    if (_loaded && _items.isEmpty() && !_failed) {
        _empty = new QWidget;
        _empty->setObjectName(QStringLiteral("sparks_history_empty"));
        auto* line = new QHBoxLayout(_empty);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(10);
        line->addWidget(new SparksIconBox(SparksIcon::receipt, 20, AppColors::textTertiary()), 0,
                        Qt::AlignTop);
        line->addWidget(sparksText(l10n::tr(_mine ? QStringLiteral("sparks_history_my_empty")
                                                  : QStringLiteral("sparks_history_empty")),
                                   13, AppColors::textSecondary()),
                        1);
        column->addWidget(_empty);
    }
    // This can stand below rows that loaded earlier, when a later page failed.
    if (_failed) {
        _retry = new QPushButton(l10n::tr(QStringLiteral("sparks_history_load_failed")));
        _retry->setObjectName(QStringLiteral("sparks_history_load_failed"));
        _retry->setProperty("variant", "text");
        _retry->setCursor(Qt::PointingHandCursor);
        connect(_retry, &QPushButton::clicked, this,
                [this] { spawn(retry(), this, QStringLiteral("retrying the Sparks history")); });
        column->addWidget(_retry, 0, Qt::AlignCenter);
    }
}

} // namespace belmiq

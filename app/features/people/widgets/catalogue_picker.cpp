/*
 * Shows a searchable catalogue list and reports taps to the caller. Typed text waits out a delay,
 * then fetch asks the people service and stores the answers in _results. Each change of state ends
 * in refresh, which redraws the icon, list, footer, pills and chips from the fields. A tap on a
 * row, pill or chip only calls _onToggle; ticks follow once the caller passes the new selection to
 * setPicked.
 */
#include "features/people/widgets/catalogue_picker.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/people_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/people/widgets/people_chips.h"
#include "features/people/widgets/people_glyphs.h"
#include "shared/widgets/busy_ring.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace belmiq {

// The order of the tests matters: a blank query gets the "popular" text even when the list is cut.
// The picker asks for 41 answers and lists 40, so 41 results mean there are more than it shows and
// ask for a narrower search, while 40 results give the plain count.
QString catalogueFooterText(qsizetype results, qsizetype shown, const QString& query) {
    if (results == 0)
        return {};
    if (query.trimmed().isEmpty())
        return l10n::tr(QStringLiteral("people_picker_popular"));
    if (shown < results)
        return l10n::trArgs(QStringLiteral("people_picker_narrow"),
                            {{QStringLiteral("shown"), QString::number(shown)}});
    return l10n::trArgs(QStringLiteral("people_picker_count"),
                        {{QStringLiteral("n"), QString::number(shown)}});
}

// The magnifier, or the hourglass while a search runs.
class CatalogueIcon : public QWidget {
public:
    CatalogueIcon() { setFixedSize(18, 18); }
    void setLoading(bool loading) {
        _loading = loading;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintPeopleGlyph(painter, _loading ? PeopleGlyph::hourglass : PeopleGlyph::search, QRectF(rect()),
                         AppColors::textTertiary());
    }

private:
    bool _loading = true;
};

// The catalogue's rows: a check box and the label, ticked when picked.
class CatalogueList : public QWidget {
public:
    // Painting, hit testing and the widget's fixed height all use this height, so they stay in
    // step.
    static constexpr int kRow = 34;
    std::function<void(const Answer&)> onTap;

    CatalogueList() {
        setObjectName(QStringLiteral("catalogue_rows"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    // The fixed height lets the surrounding scroll area know how far to scroll: three rows make
    // 102.
    void setRows(QList<Answer> rows, QList<Answer> picked) {
        _rows = std::move(rows);
        _picked = std::move(picked);
        setFixedHeight(int(_rows.size()) * kRow);
        update();
    }
    // Answers are matched by slug, so a picked answer whose label differs from the catalogue's
    // still ticks its row.
    bool ticked(const QString& slug) const {
        return std::any_of(_picked.begin(), _picked.end(),
                           [&](const Answer& answer) { return answer.slug == slug; });
    }
    QRect rowRect(int index) const { return {0, index * kRow, width(), kRow}; }
    const QList<Answer>& rows() const { return _rows; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int i = 0; i < _rows.size(); ++i)
            paintPeopleCheckRow(painter, rowRect(i), _rows[i].label, ticked(_rows[i].slug), i == _hover);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A y of 70 gives 70 / 34 = row 2. Below the last row the hover becomes -1, which matches
        // no row when painting.
        const int hover = int(event->position().y()) / kRow;
        if (hover != _hover) {
            _hover = hover < _rows.size() ? hover : -1;
            update();
        }
    }
    void leaveEvent(QEvent*) override {
        _hover = -1;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The press may have been dragged below the last row before the release, so the index is
        // checked against the rows.
        const int index = int(event->position().y()) / kRow;
        if (event->button() == Qt::LeftButton && index >= 0 && index < _rows.size() && onTap)
            onTap(_rows[index]);
    }

private:
    QList<Answer> _rows;
    QList<Answer> _picked;
    int _hover = -1;
};

namespace {

// Reads the colours on each call, so it has to be called again inside the palette callbacks rather
// than stored once.
QString boxStyle() {
    return QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px;")
        .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::divider().name(QColor::HexArgb));
}

} // namespace

// The service is kept as a reference, so one passed in must outlive the picker.
CataloguePicker::CataloguePicker(Facet facet, const QString& hint,
                                 std::function<void(const Answer&)> onToggle, PeopleService* service,
                                 QWidget* parent)
    : QWidget(parent)
    , _facet(facet)
    , _onToggle(std::move(onToggle))
    , _service(service ? *service : PeopleService::instance()) {
    setObjectName(QStringLiteral("catalogue_picker_") + facetWireName(facet));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* field = new QWidget;
    field->setObjectName(QStringLiteral("catalogue_field"));
    field->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and background on this widget; without it the line edit and
    // the icon inside would inherit the rule too.
    followPalette(field, [field] { field->setStyleSheet(QStringLiteral("#catalogue_field { %1 }").arg(boxStyle())); });
    field->setFixedHeight(40);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 0, 12, 0);
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("catalogue_search"));
    _search->setFrame(false);
    _search->setFont(appFont(14));
    _search->setPlaceholderText(hint);
    followPalette(_search, [search = _search] {
        search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                  .arg(AppColors::onSurface().name(QColor::HexArgb)));
    });
    fieldRow->addWidget(_search, 1);
    _icon = new CatalogueIcon;
    fieldRow->addWidget(_icon);
    column->addWidget(field);
    connect(_search, &QLineEdit::textChanged, this, &CataloguePicker::onChanged);

    column->addSpacing(8);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("catalogue_box"));
    box->setAttribute(Qt::WA_StyledBackground);
    followPalette(box, [box] { box->setStyleSheet(QStringLiteral("#catalogue_box { %1 }").arg(boxStyle())); });
    // The fixed height keeps what lies below in place whichever page the box shows.
    box->setFixedHeight(236);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(1, 1, 1, 1);
    // The order in which pages are added is their index: 0 the loader, 1 the list, 2 the empty
    // note. refresh and emptyText rely on these numbers.
    _body = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    _loader = new BusyRing(32);
    loadingColumn->addWidget(_loader, 0, Qt::AlignCenter);
    _body->addWidget(loading);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
    auto* listHolder = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder);
    listColumn->setContentsMargins(6, 6, 6, 6);
    _list = new CatalogueList;
    _list->onTap = [this](const Answer& answer) {
        if (_onToggle)
            _onToggle(answer);
    };
    listColumn->addWidget(_list);
    // Takes up the spare height so that a short list stays at the top of the box.
    listColumn->addStretch();
    _scroll->setWidget(listHolder);
    _body->addWidget(_scroll);
    _empty = new QLabel;
    _empty->setObjectName(QStringLiteral("catalogue_empty"));
    _empty->setWordWrap(true);
    _empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _empty->setContentsMargins(18, 24, 18, 24);
    _empty->setFont(appFont(13));
    followPalette(_empty, [empty = _empty] {
        empty->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                 .arg(AppColors::textSecondary().name(QColor::HexArgb)));
    });
    _body->addWidget(_empty);
    boxColumn->addWidget(_body);
    column->addWidget(box);

    column->addSpacing(8);
    _footer = new QLabel;
    _footer->setObjectName(QStringLiteral("catalogue_footer"));
    _footer->setWordWrap(true);
    // Keeps its space even when the text is empty, so the pills below do not jump as results come
    // and go.
    _footer->setFixedHeight(34);
    _footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _footer->setFont(appFont(12));
    followTextColour(_footer, &AppColors::textTertiary);
    column->addWidget(_footer);

    _pickedBlock = new QWidget;
    auto* pickedColumn = new QVBoxLayout(_pickedBlock);
    pickedColumn->setContentsMargins(0, 6, 0, 0);
    pickedColumn->setSpacing(8);
    pickedColumn->addWidget(new SectionLabel(l10n::tr(QStringLiteral("people_picked"))));
    _pickedRow = new FlowRow(8, 8);
    pickedColumn->addWidget(_pickedRow);
    column->addWidget(_pickedBlock);

    _suggestionBlock = new QWidget;
    auto* suggestionColumn = new QVBoxLayout(_suggestionBlock);
    suggestionColumn->setContentsMargins(0, 14, 0, 0);
    suggestionColumn->setSpacing(8);
    suggestionColumn->addWidget(new SectionLabel(l10n::tr(QStringLiteral("people_seen_in_activity"))));
    _suggestionRow = new FlowRow(8, 8);
    suggestionColumn->addWidget(_suggestionRow);
    column->addWidget(_suggestionBlock);

    // The pills take their colours when made: a new palette makes them again.
    followPalette(this, [this] { refresh(); });
    // Loads the catalogue for an empty query. This comes last because fetch calls refresh, which
    // touches every widget made above.
    spawn(fetch(QString()), this, QStringLiteral("loading the catalogue"));
}

// The waiting search callback uses this picker, so it is cancelled along with it.
CataloguePicker::~CataloguePicker() {
    Clock::instance().cancel(_debounce);
}

// The one place where the picked answers change. After _onToggle the caller has to call this for
// ticks and pills to follow.
void CataloguePicker::setPicked(QList<Answer> picked) {
    _picked = std::move(picked);
    refresh();
}

// Suggestions are shown as given: one that is also picked stays a chip until the caller passes a
// list without it.
void CataloguePicker::setSuggestions(QList<Answer> suggestions) {
    _suggestions = std::move(suggestions);
    refresh();
}

// The text is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the wait.
QCoro::Task<> CataloguePicker::fetch(QString text) {
    StillShown shown(this);
    // Numbers the searches so that late answers can be told apart. If search 2 answers after
    // search 3 has started, 2 no longer equals _requests and its answers are dropped; _loading
    // stays true until search 3 answers.
    const int mine = ++_requests;
    _loading = true;
    refresh();
    QCoro::Task<QList<Answer>> asking = _service.catalogue(_facet, kLimit, text);
    QList<Answer> answers = co_await std::move(asking);
    // The picker may be gone after the wait, so shown is tested before any member is read.
    if (!shown || mine != _requests)
        co_return; // a newer search is under way
    _results = std::move(answers);
    _loading = false;
    refresh();
}

// Each keystroke restarts the delay, so a word typed with less than 300 ms between letters starts
// one search. The query is stored at once, while the listed rows stay until the new answers
// arrive.
void CataloguePicker::onChanged(const QString& text) {
    _query = text;
    Clock::instance().cancel(_debounce);
    _debounce = Clock::instance().singleShot(kDebounceMs, this, [this, text] {
        // The timer has fired, so its id is dropped and later cancels do not name it.
        _debounce = 0;
        spawn(fetch(text), this, QStringLiteral("searching the catalogue"));
    });
    refresh();
}

void CataloguePicker::refresh() {
    _icon->setLoading(_loading);
    const QList<Answer> list = shown();
    _list->setRows(list, _picked);
    // The loader shows only when there is nothing to list. During a later search the old rows stay
    // visible and the hourglass alone tells that it runs.
    if (list.isEmpty() && _loading) {
        _body->setCurrentIndex(0);
    } else if (!list.isEmpty()) {
        _body->setCurrentIndex(1);
    } else {
        const QString query = _query.trimmed();
        _empty->setText(query.isEmpty() ? l10n::tr(QStringLiteral("people_picker_empty"))
                                        : l10n::trArgs(QStringLiteral("people_picker_no_match"),
                                                       {{QStringLiteral("q"), query}}));
        _body->setCurrentIndex(2);
    }
    // Passes the full result count beside the listed one, as their difference tells the footer
    // that the list was cut.
    _footer->setText(catalogueFooterText(_results.size(), list.size(), _query));

    _pickedRow->clear();
    for (const Answer& answer : _picked) {
        auto* pill = new PillButton(removablePill(_facet, answer.label));
        pill->setObjectName(QStringLiteral("picked_") + answer.slug);
        // The answer is copied into the handler because setPicked may replace the list this loop
        // reads before the pill is clicked.
        connect(pill, &QAbstractButton::clicked, this, [this, answer] {
            if (_onToggle)
                _onToggle(answer);
        });
        _pickedRow->addItem(pill);
    }
    _pickedBlock->setVisible(!_picked.isEmpty());
    _suggestionRow->clear();
    for (const Answer& answer : _suggestions) {
        auto* chip = new PillButton(suggestionChip(answer.label));
        chip->setObjectName(QStringLiteral("suggestion_") + answer.slug);
        connect(chip, &QAbstractButton::clicked, this, [this, answer] {
            if (_onToggle)
                _onToggle(answer);
        });
        _suggestionRow->addItem(chip);
    }
    _suggestionBlock->setVisible(!_suggestions.isEmpty());
}

QString CataloguePicker::footerText() const {
    return _footer->text();
}

// The label keeps its last text while another page is up, so the page index decides whether it
// counts.
QString CataloguePicker::emptyText() const {
    return _body->currentIndex() == 2 ? _empty->text() : QString();
}

bool CataloguePicker::isTicked(const QString& slug) const {
    return _list->ticked(slug);
}

// Searches the listed rows only; an answer that is not among them gives a null rectangle.
QRect CataloguePicker::rowRect(const QString& slug) const {
    const QList<Answer>& rows = _list->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].slug == slug)
            return _list->rowRect(i);
    return {};
}

QWidget* CataloguePicker::listWidget() const {
    return _list;
}

// refresh clears the row and makes new pills, so ask again after any change instead of keeping
// these pointers.
QList<QWidget*> CataloguePicker::pickedPills() const {
    return _pickedRow->items();
}

QList<QWidget*> CataloguePicker::suggestionChips() const {
    return _suggestionRow->items();
}

} // namespace belmiq

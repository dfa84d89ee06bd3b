/*
 * Shows a long list of people as rows of cards while keeping widgets only for the rows near the
 * visible part. Row tops and heights are computed from the people's texts alone, for a given
 * width; on a scroll, show, move or resize they are compared with the visible region, rows out of
 * reach are dropped and missing ones built. A card moves between three places: a built row, the
 * hidden cards kept under their person's list index, and the spare ones that are rebound to
 * somebody else. Those indexes hold for one list only, so a new list empties rows and kept cards
 * first. The grid also paints the shadows and glow around the cards, which lie outside the cards'
 * own area.
 */
#include "features/people/widgets/people_grid.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_decorations.h"
#include "core/theme/shadow_painter.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/equal_height_row.h"
#include "features/people/widgets/person_card.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QWidgetItem>
#include <algorithm>

namespace belmiq {

// The binding is called each time a card is made or reused, long after construction, so whatever
// it captures has to live as long as the grid.
PeopleGrid::PeopleGrid(CardBinding binding, QWidget* parent)
    : QWidget(parent)
    , _binding(std::move(binding)) {
    setObjectName(QStringLiteral("people_grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The row layouts are never installed on a widget, so nobody else deletes them.
PeopleGrid::~PeopleGrid() {
    for (const BuiltRow& row : std::as_const(_built))
        delete row.layout; // the cards go with the grid as its children
}

// The rows go before the list changes: dropping files their cards under the old indexes, and those
// then become spare cards, or are deleted beyond the spare limit. Heights and text widths belong
// to the old list too and are forgotten.
void PeopleGrid::setPeople(QList<Person> people) {
    for (const int row : builtRows())
        dropRow(row);
    dropKeptCards();
    _people = std::move(people);
    _measuredWidth = -1;
    _measuredWidths.clear();
    _texts.clear();
    updateGeometry();
    update();
    updateShownRows();
}

// The side inset changes the card width and the top one shifts the rows, so heights remembered per
// width no longer hold. Text widths and kept cards depend on the people alone and stay.
void PeopleGrid::setInsets(int side, int top, int bottom) {
    if (side == _side && top == _top && bottom == _bottom)
        return;
    _side = side;
    _top = top;
    _bottom = bottom;
    _measuredWidth = -1;
    _measuredWidths.clear();
    for (const int row : builtRows())
        dropRow(row);
    updateGeometry();
    updateShownRows();
}

int PeopleGrid::columnsFor(int width) const {
    return peopleColumns(width, _side);
}

int PeopleGrid::columns() const {
    return columnsFor(width());
}

// Rounds up: 7 people in 3 columns give (7 + 2) / 3 = 3 rows, and an empty list gives 0. It needs
// at least one column.
int PeopleGrid::rowCount() const {
    const int perRow = columns();
    return int((_people.size() + perRow - 1) / perRow);
}

// Fills _rowTops and _rowHeights for this width, from the remembered widths where it can. They
// hold the last width asked for, which may be a layout's trial, so code that reads them for the
// real grid measures width() first.
void PeopleGrid::measure(int width) const {
    if (width == _measuredWidth)
        return;
    _measuredWidth = width;
    if (const auto known = _measuredWidths.constFind(width); known != _measuredWidths.cend()) {
        _rowTops = known->first;
        _rowHeights = known->second;
        return;
    }
    if (_texts.size() != _people.size()) {
        _texts.clear();
        _texts.reserve(_people.size());
        for (const Person& person : _people)
            _texts.append(PersonCard::textsOf(person));
    }
    _rowTops.clear();
    _rowHeights.clear();
    const int perRow = columnsFor(width);
    const int cell = int(EqualHeightRow::columnWidth(width - 2 * _side, perRow, kGap));
    int top = _top;
    // A row is as high as its tallest card, and at least kMinRowHeight. With a top of 20 and rows
    // of 336 and 350, the tops are 20, 20 + 336 + 20 = 376 and 376 + 350 + 20 = 746.
    for (qsizetype first = 0; first < _people.size(); first += perRow) {
        int height = kMinRowHeight;
        for (qsizetype i = first; i < std::min(_people.size(), first + perRow); ++i)
            height = std::max(height, PersonCard::heightFor(_people[i], cell, &_texts[i]));
        _rowTops.append(top);
        _rowHeights.append(height);
        top += height + kGap;
    }
    // Emptied as a whole once four widths are in it, so a long resize drag can't make it grow.
    if (_measuredWidths.size() >= 4)
        _measuredWidths.clear();
    _measuredWidths.insert(width, {_rowTops, _rowHeights});
}

int PeopleGrid::heightForWidth(int width) const {
    measure(width);
    if (_rowTops.isEmpty())
        return _top + _bottom;
    return _rowTops.last() + _rowHeights.last() + _bottom;
}

// Never narrower than one card and its insets: 2 * 28 + 352 = 408 with the default sides.
QSize PeopleGrid::sizeHint() const {
    const int width = std::max(this->width(), 2 * _side + kCardWidth);
    return {width, heightForWidth(width)};
}

// An index outside the list gives an empty rectangle.
QRect PeopleGrid::rowRect(int row) const {
    measure(width());
    if (row < 0 || row >= _rowTops.size())
        return {};
    return {_side, _rowTops[row], std::max(0, width() - 2 * _side), _rowHeights[row]};
}

// Expects a row that is not built: inserting over an existing entry would lose its layout and
// cards.
void PeopleGrid::buildRow(int row) {
    const int perRow = columns();
    BuiltRow built;
    built.layout = new EqualHeightRow(kGap, kMinRowHeight);
    // Remembered because the column count may have changed by the time the row is dropped; the
    // cards still have to be filed under the indexes they were built for.
    built.first = qsizetype(row) * perRow;
    for (int i = row * perRow; i < (row + 1) * perRow; ++i) {
        if (i < _people.size()) {
            PersonCard* card = cardAt(i);
            built.cards.append(card);
            built.layout->addItem(new QWidgetItem(card));
            // Kept cards are hidden, and a child added to a visible parent stays hidden until
            // shown.
            card->show();
        } else {
            // An empty cell keeps the last row's cards as wide as the others.
            built.layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        }
    }
    built.layout->setGeometry(rowRect(row));
    _built.insert(row, built);
}

// The row leaves _built before any card is hidden, so an update set off by the hiding no longer
// finds it.
void PeopleGrid::dropRow(int row) {
    BuiltRow built = _built.take(row);
    delete built.layout; // deletes its items, not the widgets
    for (qsizetype i = 0; i < built.cards.size(); ++i) {
        // A card that goes out of reach lets go of the focus: handed on to the next card by
        // hiding, it would scroll the list back there.
        if (QWidget* focused = QApplication::focusWidget(); focused && built.cards[i]->isAncestorOf(focused))
            focused->clearFocus();
        built.cards[i]->hide();
        keepCard(built.first + i, built.cards[i]);
    }
}

// A kept card was filed under this very index and still shows that person, so it needs no
// rebinding. The order list has to lose the index along with the hash.
PersonCard* PeopleGrid::cardAt(qsizetype index) {
    if (PersonCard* kept = _kept.take(index)) {
        _keptOrder.removeOne(index);
        return kept;
    }
    return makeCard(index);
}

// Leaves the card neither shown nor filed; the caller does one or the other. The index has to lie
// within the list.
PersonCard* PeopleGrid::makeCard(qsizetype index) {
    PersonCardBinding binding = _binding(_people[index]);
    if (!_spare.isEmpty()) {
        PersonCard* card = _spare.takeFirst();
        card->rebind(binding.person, binding.mine, std::move(binding.actions));
        return card;
    }
    return new PersonCard(binding.person, binding.mine, std::move(binding.actions), this);
}

// One card per index: an older one there turns spare. Beyond kKeptCards the longest kept go the
// same way, from the front of the order.
void PeopleGrid::keepCard(qsizetype index, PersonCard* card) {
    if (PersonCard* older = _kept.take(index)) {
        _keptOrder.removeOne(index);
        spareCard(older);
    }
    _kept.insert(index, card);
    _keptOrder.append(index);
    while (_keptOrder.size() > kKeptCards)
        spareCard(_kept.take(_keptOrder.takeFirst()));
}

void PeopleGrid::spareCard(PersonCard* card) {
    if (_spare.size() >= kSpareCards) {
        card->deleteLater();
        return;
    }
    _spare.append(card);
}

void PeopleGrid::dropKeptCards() {
    for (PersonCard* card : std::as_const(_kept))
        spareCard(card);
    _kept.clear();
    _keptOrder.clear();
}

// Does nothing while hidden or without a width; the show event catches up then.
void PeopleGrid::updateShownRows() {
    if (!isVisible() || width() <= 0) {
        return;
    }
    measure(width());
    // The region is already clipped by the ancestors, so its bounds are the part in view, in the
    // grid's own coordinates.
    const QRect shown = visibleRegion().boundingRect();
    QList<int> wanted;
    if (!shown.isEmpty()) {
        // One visible height either side, at least 400: with 800 px in view, rows up to 800 px
        // above and below are built.
        const int reach = std::max(shown.height(), 400);
        const QRect span = shown.adjusted(0, -reach, 0, reach);
        // Finds the first row that starts below the span's top, then steps back one, since the row
        // before may still reach into it. With tops 20, 376 and 732 and a span from 400, it finds
        // the third row and starts at the second, which ends at 712 or lower.
        const auto first = std::upper_bound(_rowTops.begin(), _rowTops.end(), span.top());
        for (int row = std::max(0, int(first - _rowTops.begin()) - 1);
             row < _rowTops.size() && _rowTops[row] <= span.bottom(); ++row)
            if (_rowTops[row] + _rowHeights[row] >= span.top())
                wanted.append(row);
    }
    // Dropping comes before building, so the cards let go can serve the new rows. With nothing in
    // view, no row is wanted and all of them go.
    for (const int row : builtRows())
        if (!wanted.contains(row))
            dropRow(row);
    bool built = false;
    for (const int row : wanted)
        if (!_built.contains(row)) {
            buildRow(row);
            built = true;
        }
    if (built)
        orderTabStops();
    // Standing still counts as moving down. The last top is stored only after this comparison.
    if (!wanted.isEmpty())
        makeCardAhead(wanted.first(), wanted.last(), shown.top() >= _lastShownTop);
    _lastShownTop = shown.top();
}

// Links each button to the one before it, card by card in row order, so Tab runs through the built
// cards from top to bottom.
void PeopleGrid::orderTabStops() {
    QWidget* previous = nullptr;
    for (PersonCard* card : cards())
        for (QWidget* stop : card->tabStops()) {
            if (previous)
                setTabOrder(previous, stop); // returns at once where the order already holds
            previous = stop;
        }
}

// Makes at most one card per call, nearest rows first. With rows 4 to 6 wanted and the list moving
// down, it looks at rows 7, 3, 8 and 2.
void PeopleGrid::makeCardAhead(int firstWanted, int lastWanted, bool down) {
    // A row that comes into reach finds its cards made and polished, a card per step before:
    // making three at once is most of a step's cost. The way the list moves goes first.
    const int perRow = columns();
    for (int distance = 1; distance <= kRowsMadeAhead; ++distance)
        for (const int row : {down ? lastWanted + distance : firstWanted - distance,
                              down ? firstWanted - distance : lastWanted + distance}) {
            // A row built meanwhile (a show inside this update can update again) has its cards.
            if (row < 0 || row >= _rowTops.size() || _built.contains(row))
                continue;
            for (qsizetype i = qsizetype(row) * perRow;
                 i < std::min(_people.size(), qsizetype(row + 1) * perRow); ++i)
                if (!_kept.contains(i)) {
                    PersonCard* card = makeCard(i);
                    // Applies the style now, which would otherwise wait for the first show, in the
                    // middle of a scroll.
                    card->ensurePolished();
                    keepCard(i, card);
                    return;
                }
        }
}

void PeopleGrid::rebuildCards(const std::function<bool(const PersonCard& card)>& stale) {
    // An empty function counts every card as stale.
    const auto isStale = [&stale](const PersonCard* card) { return !stale || stale(*card); };
    // Collected first, as dropping a row changes the hash being walked.
    QList<int> rows;
    for (auto it = _built.cbegin(); it != _built.cend(); ++it)
        if (std::any_of(it->cards.cbegin(), it->cards.cend(), isStale))
            rows.append(it.key());
    for (const int row : rows)
        dropRow(row); // its cards join the kept ones, where the stale ones go
    for (auto it = _kept.begin(); it != _kept.end();) {
        if (isStale(*it)) {
            _keptOrder.removeOne(it.key());
            (*it)->deleteLater();
            it = _kept.erase(it);
        } else {
            ++it;
        }
    }
    // Without a test every card is stale, the spare ones too: a spare card shown for someone
    // else takes their friend state but keeps the colours it was made with.
    if (!stale) {
        for (PersonCard* card : std::as_const(_spare))
            card->deleteLater();
        _spare.clear();
    }
    // Cards that were not stale come back from the kept ones; the others are made through the
    // binding again.
    for (const int row : rows)
        buildRow(row);
    orderTabStops();
}

// A hash gives its keys in no order; sorting puts the rows top to bottom, which the Tab order
// relies on.
QList<int> PeopleGrid::builtRows() const {
    QList<int> rows = _built.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<PersonCard*> PeopleGrid::cards() const {
    QList<PersonCard*> all;
    for (const int row : builtRows())
        all.append(_built.value(row).cards);
    return all;
}

// Searches the built rows only: for somebody whose card is merely kept hidden the result is null.
PersonCard* PeopleGrid::cardFor(const QString& personId) const {
    for (PersonCard* card : cards())
        if (card->person().id == personId)
            return card;
    return nullptr;
}

void PeopleGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Shadows reach beyond a card's geometry, so a card just outside the dirty area may still have
    // to paint into it. The margin equals the one a card adds when its glow changes.
    const QRect dirty = event->rect().adjusted(-24, -24, 24, 24);
    // An opaque card paints over the middle of its shadows: between its rounded corners, all but
    // its antialiased edge.
    const bool opaqueCards = AppColors::cardBackground().alpha() == 255;
    for (const BuiltRow& row : std::as_const(_built))
        for (PersonCard* card : row.cards) {
            if (!card->geometry().intersects(dirty))
                continue;
            // The resting shadow gives way to the primary glow as the card is hovered.
            const qreal glow = card->glow();
            // The two fade across each other: at a glow of 0.5 the resting shadow has alpha 32
            // instead of 64, and the glow half its own.
            QList<BoxShadow> shadows;
            if (glow < 1)
                shadows.append(BoxShadow{QColor(0, 0, 0, int(0x40 * (1 - glow))), QPointF(0, 4), 12});
            if (glow > 0)
                for (BoxShadow shadow : AppDecorations::cardWithGlow(AppColors::primary())) {
                    shadow.color.setAlphaF(shadow.color.alphaF() * glow);
                    shadows.append(shadow);
                }
            const QRectF box(card->geometry());
            paintBoxShadows(painter, box, PersonCard::kRadius, shadows,
                            opaqueCards
                                ? box.adjusted(2, PersonCard::kRadius + 1, -2, -PersonCard::kRadius - 1)
                                : QRectF());
        }
}

// The layout counts the empty cells too, so even a short last row tells how many columns the rows
// were built with. If that number still holds, the rows are only moved and resized; otherwise the
// people fall into other rows and all are dropped.
void PeopleGrid::resizeEvent(QResizeEvent*) {
    const bool columnsChanged = !_built.isEmpty() && _built.begin()->layout->count() != columns();
    if (columnsChanged) {
        for (const int row : builtRows())
            dropRow(row);
    } else {
        measure(width());
        for (auto it = _built.begin(); it != _built.end(); ++it)
            it->layout->setGeometry(rowRect(it.key()));
    }
    updateShownRows();
}

void PeopleGrid::showEvent(QShowEvent*) {
    updateShownRows();
}

void PeopleGrid::moveEvent(QMoveEvent*) {
    updateShownRows();
}

} // namespace belmiq

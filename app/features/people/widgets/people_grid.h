#pragma once

#include "core/models/person.h"
#include "features/people/widgets/person_card.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

namespace belmiq {

class EqualHeightRow;

// The directory's grid of person cards in rows of equal height. Only the rows near the shown
// part exist as widgets: the others are known by their height alone, so a long list costs as
// much as the screenful around the view. The cards of rows that went out of reach are kept
// hidden, a few pages of them, so scrolling back shows them again instead of making them anew;
// those let go beyond that are spare, shown again for other people instead of new cards.
class PeopleGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 20;
    static constexpr int kMinRowHeight = 336;
    static constexpr int kCardWidth = 352;
    // Hidden cards kept for rows scrolled away from or soon to come: two pages of the directory.
    static constexpr int kKeptCards = 96;
    // Rows beyond reach, either side, whose cards are made one per scroll step.
    static constexpr int kRowsMadeAhead = 2;
    // Spare cards, a few rows of them: scrolling on lets go of about as many as it needs.
    static constexpr int kSpareCards = 12;

    // What the card of a person shows and raises.
    using CardBinding = std::function<PersonCardBinding(const Person& person)>;

    explicit PeopleGrid(CardBinding binding, QWidget* parent = nullptr);
    ~PeopleGrid() override;

    void setPeople(QList<Person> people);
    const QList<Person>& people() const { return _people; }
    // Left and right, top and bottom space around the rows.
    void setInsets(int side, int top, int bottom);
    // Builds the rows that the part of the grid shown now (plus a screen either side) needs
    // and lets go of the rest; the owner calls it when it scrolls or resizes.
    void updateShownRows();
    // New cards for those that show an old state (the palette or friend states changed), in
    // place: the other cards stay as they are, and stale spare ones go.
    void rebuildCards(const std::function<bool(const PersonCard& card)>& stale = {});

    int columns() const;
    int rowCount() const;
    QRect rowRect(int row) const;
    QList<int> builtRows() const;
    QList<PersonCard*> cards() const;
    PersonCard* cardFor(const QString& personId) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Content above the grid (the banner) can shift it in view without a scroll.
    void moveEvent(QMoveEvent* event) override;

private:
    struct BuiltRow {
        EqualHeightRow* layout = nullptr;
        qsizetype first = 0; // the place in the list of its first card
        QList<PersonCard*> cards;
    };
    int columnsFor(int width) const;
    void measure(int width) const;
    void buildRow(int row);
    void dropRow(int row);
    // The card of the person at `index`: a kept one, else a spare or new one.
    PersonCard* cardAt(qsizetype index);
    PersonCard* makeCard(qsizetype index);
    void keepCard(qsizetype index, PersonCard* card);
    void spareCard(PersonCard* card);
    void dropKeptCards();
    // Puts the buttons of the built cards in Tab order as they stand on screen: cards shown
    // again for others, and a friend button made anew, keep their old places in the window's
    // focus chain.
    void orderTabStops();
    // Makes and keeps one card of the rows just beyond `firstWanted` to `lastWanted`, those
    // the list moves towards first.
    void makeCardAhead(int firstWanted, int lastWanted, bool down);

    CardBinding _binding;
    QList<Person> _people;
    int _side = 28;
    int _top = 20;
    int _bottom = 32;
    // Row tops for the width they were measured at, and the last few widths asked about (a
    // layout tries several); the people's text widths, measured once per list.
    mutable int _measuredWidth = -1;
    mutable QList<int> _rowTops;
    mutable QList<int> _rowHeights;
    mutable QHash<int, std::pair<QList<int>, QList<int>>> _measuredWidths;
    mutable QList<PersonCard::Texts> _texts;
    QHash<int, BuiltRow> _built;
    // Hidden cards by the person's place in the list, the longest kept first in the order.
    QHash<qsizetype, PersonCard*> _kept;
    QList<qsizetype> _keptOrder;
    QList<PersonCard*> _spare;
    int _lastShownTop = 0;
};

} // namespace belmiq

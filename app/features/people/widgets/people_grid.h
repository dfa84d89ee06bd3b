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
// much as the screenful around the view.
class PeopleGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 20;
    static constexpr int kMinRowHeight = 336;
    static constexpr int kCardWidth = 352;

    using CardFactory = std::function<PersonCard*(const Person& person)>;

    explicit PeopleGrid(CardFactory factory, QWidget* parent = nullptr);
    ~PeopleGrid() override;

    void setPeople(QList<Person> people);
    const QList<Person>& people() const { return _people; }
    // Left and right, top and bottom space around the rows.
    void setInsets(int side, int top, int bottom);
    // Builds the rows that the part of the grid shown now (plus a screen either side) needs
    // and lets go of the rest; the owner calls it when it scrolls or resizes.
    void updateShownRows();
    // New cards for every built row (the friend states changed).
    void rebuildCards();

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
        QList<PersonCard*> cards;
    };
    int columnsFor(int width) const;
    void measure(int width) const;
    void buildRow(int row);
    void dropRow(int row);

    CardFactory _factory;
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
};

} // namespace belmiq

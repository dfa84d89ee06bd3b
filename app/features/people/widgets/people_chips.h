#pragma once

#include "core/models/person.h"
#include "features/people/widgets/people_glyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMarginsF>
#include <QSizeF>
#include <optional>

class QPainter;

namespace belmiq {

// The shared accents of the people pills: the primary colour at 14 % (fill) and 40 % (outline).
QColor peopleAccentTint();
QColor peopleAccentBorder();

// One fully rounded pill of the people screens: what it shows and how.
struct PeoplePill {
    QString label;
    QMarginsF padding;
    qreal textSize = 13;
    QFont::Weight weight = QFont::Normal;
    bool tabular = false;
    QColor fill; // transparent: none
    QColor outline;
    QColor text;
    bool dashed = false;
    std::optional<Facet> leadingFacet;
    std::optional<PeopleGlyph> leadingGlyph;
    QColor leadingColor;
    qreal leadingSize = 0;
    std::optional<PeopleGlyph> trailingGlyph;
    qreal trailingSize = 0;
    qreal leadingGap = 6;
    qreal trailingGap = 5;

    QFont font() const;
    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& box) const;
};

// An answer: accented (shared) or plain, with the facet's icon when asked.
PeoplePill answerPill(Facet facet, const QString& label, bool plain, bool showIcon);
PeoplePill toggleChip(const QString& label, bool selected);
PeoplePill removablePill(Facet facet, const QString& label);
PeoplePill suggestionChip(const QString& label);
PeoplePill countPill(const QString& text, bool highlighted);

// The height of an answer pill at a text scale: the "Hg" line at 13 px (weight 600), at least
// 15, plus the padding and outline; rows of pills are reserved with it before they are built.
qreal answerPillHeight(qreal textScale = 1);

// One row of a multi-select list (the facet panel, the catalogue): a check box, the label and,
// when given, a count at the end; a ticked row is tinted, a hovered one lightly.
void paintPeopleCheckRow(QPainter& painter, const QRectF& row, const QString& label, bool ticked,
                         bool hovered, const QString& count = QString());

// The upper-case section heading (11 px, weight 700, spaced 0.5, tertiary).
QFont sectionLabelFont();
class SectionLabel : public QLabel {
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
};

// A tappable pill (toggle chip, removable pill, suggestion chip) with its hover and press tint.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillButton(PeoplePill pill, QWidget* parent = nullptr);

    void setPill(PeoplePill pill);
    const PeoplePill& pill() const { return _pill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PeoplePill _pill;
    bool _hovered = false;
};

// A wrapping row of widgets, `spacing` across and `lineSpacing` between lines, in the widgets'
// order (the people screens' pill rows and filter bar).
class FlowRow : public QWidget {
public:
    FlowRow(qreal spacing, qreal lineSpacing, QWidget* parent = nullptr);

    void addItem(QWidget* widget);
    void clear();
    QList<QWidget*> items() const { return _items; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Centres each line's items vertically.
    void setCentred(bool centred) { _centred = centred; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;

    qreal _spacing;
    qreal _lineSpacing;
    bool _centred = false;
    QList<QWidget*> _items;
};

} // namespace belmiq

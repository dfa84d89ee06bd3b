#pragma once

#include "core/models/person.h"
#include "shared/widgets/painted_once.h"

#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace belmiq {

// One line of a person card: the facet's label in a fixed column, then the person's answers of
// that facet as pills in one row that scrolls sideways (shared answers first, accented). Fades
// mark the clipped ends; under the mouse, arrows on them page the row.
class FacetStrip : public QWidget {
public:
    static constexpr qreal kGap = 8;
    static constexpr qreal kEdge = 28;
    static constexpr qreal kArrow = 24;

    FacetStrip(Facet facet, QList<Answer> shared, QList<Answer> others, qreal labelWidth, qreal rowHeight,
               QWidget* parent = nullptr);

    // Another person's answers, from the start of the row.
    void setAnswers(const QList<Answer>& shared, const QList<Answer>& others);

    // "Speaks", "Plays", "Into".
    static QString labelFor(Facet facet);
    // The widest of the three upper-case labels in the section label's style, rounded up.
    static qreal labelColumnWidth();

    Facet facet() const { return _facet; }
    bool isEmpty() const { return _pills.isEmpty(); }
    // The pills' labels in row order, and how many of the first are shared (accented).
    QStringList pillLabels() const;
    int sharedCount() const;
    qreal offset() const { return _offset; }
    qreal maxOffset() const;
    qreal viewportWidth() const;
    bool canScrollBack() const { return _canBack; }
    bool canScrollOn() const { return _canOn; }
    bool isHovered() const { return _hovered; }
    // The shown arrow's target, empty when the arrow is not shown.
    QRectF arrowRect(int direction) const;
    // Moves by 80 % of the visible width toward `direction` (-1 back, +1 on), within the ends.
    void page(int direction);
    // At once, within the ends.
    void scrollTo(qreal offset);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Pill {
        QString label;
        bool shared = false;
        qreal width = 0;
    };
    void onMetrics();
    // What the strip draws changed.
    void redraw();
    // A box laid out from the start edge, where it stands in this layout's direction.
    QRectF mirrored(const QRectF& box) const;
    qreal contentWidth() const;
    qreal rowLeft() const { return _labelWidth + kGap; }

    Facet _facet;
    QList<Pill> _pills;
    qreal _labelWidth;
    qreal _rowHeight;
    qreal _offset = 0;
    bool _canBack = false;
    bool _canOn = false;
    bool _hovered = false;
    std::optional<QPointF> _dragFrom;
    qreal _dragOffset = 0;
    bool _dragged = false;
    QVariantAnimation* _paging = nullptr;
    PaintedOnce _painted;
};

} // namespace belmiq

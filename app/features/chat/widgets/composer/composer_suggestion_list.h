#pragma once

#include "features/chat/widgets/composer/composer_list_overlay.h"

#include <QPointer>
#include <QWidget>

namespace belmiq {

class ClockAnimation;
class ComposerField;

// The monospaced face of usages, key caps and code samples.
QFont composerMonoFont(qreal pixelSize);

// Puts `overlay` in `box`'s window with the left edge and width of the box drawn `boxInset`
// inside it, its bottom 6 px above that box, `height` high.
void placeAboveComposerBox(QWidget* overlay, QWidget* box, int boxInset, int height);

// A painted list floating over the composer: as wide as the composer's box and standing 6 px
// above it, growing upwards. Hovering a row selects it and a click picks it; it never takes the
// focus from the field. Past `maxVisibleRows` rows it scrolls, keeping the selected row in view.
class ComposerSuggestionList : public QWidget, public ComposerListOverlay {
    Q_OBJECT
public:
    static constexpr int kGap = 6;
    static constexpr qint64 kScrollMs = 120;

    struct Metrics {
        int headerHeight = 0;
        int rowHeight = 40;
        int maxVisibleRows = 8;
    };

    // `box` is the composer the list stands above, its drawn box `boxInset` inside its edges.
    ComposerSuggestionList(const QString& objectName, Metrics metrics, ComposerField* field, QWidget* box,
                           int boxInset);

    int selectedIndex() const { return _selected; }
    // How far the rows are scrolled, in pixels.
    int scrollOffset() const { return _offset; }
    // Picks the row; an index outside the list changes nothing in the text.
    virtual void pickAt(int index) = 0;

    bool isOpen() const override { return isVisible(); }
    int rowCount() const override { return _rows; }
    void moveSelection(int step) override;
    void pickSelected() override { pickAt(_selected); }
    void close() override;

    QSize sizeHint() const override;

protected:
    // Shows `rows` rows (the selection kept within them), or closes the list when there are none
    // or the field has no focus.
    void showRows(int rows);
    virtual void paintHeader(QPainter&, const QRectF&) {}
    virtual void paintRow(QPainter& painter, int index, const QRectF& row, bool selected) = 0;
    // After a close: the rows the subclass keeps go too.
    virtual void cleared() {}
    ComposerField* field() const;
    // Writes `text` over the `typed` characters before the caret (the query and its mark),
    // leaves the caret after it, closes the list and gives the field its focus back.
    void writeOverTyped(int typed, const QString& text);
    // Closes the list and gives the field its focus back, writing nothing.
    void closeToField();
    const Metrics& metrics() const { return _metrics; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int listHeight() const;
    int maxOffset() const;
    void place();
    int rowAt(QPoint point) const;
    void scrollSelectedIntoView();

    Metrics _metrics;
    QPointer<ComposerField> _field;
    QPointer<QWidget> _box;
    int _boxInset;
    int _rows = 0;
    int _selected = 0;
    int _offset = 0;
    int _scrollFrom = 0;
    int _scrollTo = 0;
    ClockAnimation* _scroll;
};

} // namespace belmiq

#pragma once

#include <QStringList>
#include <QWidget>

namespace belmiq {

// A row of text segments in a rounded box, one of them selected. It shows the host's choice
// and reports the user's; the host sets the new selection.
class SegmentedTabs : public QWidget {
    Q_OBJECT
public:
    // `segmentWidth` 0: the segments share the widget's width.
    SegmentedTabs(QStringList labels, int selected, int height, int segmentWidth = 0, QWidget* parent = nullptr);

    void setLabels(const QStringList& labels);
    void setSelected(int index);
    int selected() const { return _selected; }
    const QStringList& labels() const { return _labels; }
    // The box of a segment, for painting and for tests that click it.
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentAt(const QPoint& point) const;
    void choose(int index);

    QStringList _labels;
    int _selected;
    int _height;
    int _segmentWidth;
    int _hovered = -1;
};

} // namespace belmiq

#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace belmiq {

// A panel that slides in over its parent from one edge, above a dimming scrim; a click on the
// scrim or Escape closes it. It covers its parent while open and hides once closed.
class SlideDrawer : public QWidget {
    Q_OBJECT
public:
    enum class Edge { start, end };

    SlideDrawer(Edge edge, QWidget* parent);

    // The panel shown in the drawer (not owned while outside it); nullptr empties it.
    void setContent(QWidget* content, int width);
    QWidget* content() const { return _content; }

    bool isOpen() const { return _open; }
    void open();
    void close();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animateTo(double shown);
    void place();

    Edge _edge;
    QPointer<QWidget> _content;
    int _width = 0;
    bool _open = false;
    double _shown = 0; // 0 closed .. 1 open
    QVariantAnimation* _slide;
};

} // namespace belmiq

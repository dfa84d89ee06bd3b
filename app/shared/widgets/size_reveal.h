#pragma once

#include <QWidget>

namespace belmiq {

class ClockAnimation;

// Opens and closes its content by growing and shrinking its own height on the app's clock,
// anchored at the top: the content keeps its place and is cut off below. Closed it takes no
// height at all; `gap` is room above the content while open.
class SizeReveal : public QWidget {
    Q_OBJECT
public:
    SizeReveal(QWidget* content, int gap, int durationMs, QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return _open; }
    // The height when fully open at the present width.
    int openHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    QWidget* _content;
    int _gap;
    ClockAnimation* _run;
    bool _open = false;
    int _from = 0;
};

} // namespace belmiq

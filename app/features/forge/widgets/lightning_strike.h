#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace belmiq {

class ClockAnimation;

// A picture (in practice an avatar) that lightning strikes each time its trigger is raised: a
// bolt falls onto its centre, the picture swells when it lands, a flash and sparks follow. The
// bolt starts well above the picture, so the burst is drawn on an overlay of the window.
class LightningStrike : public QWidget {
    Q_OBJECT
public:
    using Picture = std::function<void(QPainter& painter, const QRectF& box)>;

    // `size`: the picture's side and the strike's unit of length.
    LightningStrike(double size, int trigger, Picture picture, QWidget* parent = nullptr);
    ~LightningStrike() override;

    // A trigger above the last one strikes (from the start again when a strike runs).
    void setTrigger(int trigger);
    // Room around the picture's square for what reaches past it (a hat); the widget grows by it.
    void setRoom(const QMargins& room);
    // The picture's square in the widget.
    QRectF pictureBox() const;
    bool isStriking() const;
    // The strike's position 0 to 1; 0 before the first strike.
    double progress() const { return _progress; }
    // The picture's scale now: one swell of up to 12 % right after the bolt lands.
    double scale() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onTick(double value);
    void placeBurst();

    double _size;
    QMargins _room;
    int _trigger;
    Picture _picture;
    ClockAnimation* _run = nullptr;
    double _from = 0;
    double _progress = 0;
    QPointer<QWidget> _burst;
};

} // namespace belmiq

#pragma once

#include "shared/hats/hat_placement.h"
#include "shared/hats/hat_tints.h"

#include <QTransform>
#include <QWidget>

#include <optional>

class QPainter;

namespace belmiq {

class ClockAnimation;
struct Hat;

// The colours a worn hat is painted in: the wearer's tint, else the theme's primary and
// secondary colours (the signed-in user's own hats).
std::pair<QColor, QColor> wornHatColours(const std::optional<HatTint>& tint);

// Painters for views that paint their rows themselves; `avatar` is the avatar's square box and
// the art may spill out of it. The front takes the tip transform in art-square coordinates.
void paintHatBack(QPainter& painter, const QRectF& avatar, const Hat& hat, const std::optional<HatTint>& tint);
void paintHatFront(QPainter& painter, const QRectF& avatar, const Hat& hat, const std::optional<HatTint>& tint,
                   bool glow = false, const QTransform& tip = QTransform());

// A tip rises and falls over this long.
inline constexpr qint64 kHatTipMs = 900;
// How far a tip has lifted the hat at a point of its run (0 at rest, 1 at its peak).
double hatTipStrength(double progress);
// What a tip of `strength` does to the hat's art square on an avatar `size` wide: a lift, and
// for hats without a back layer a tilt; a big tip (the wearer's own) goes further.
QTransform hatTipTransform(const Hat& hat, double size, double strength, bool big);

// The hat's back layer behind an avatar. Zero size for no hat or a hat without a back layer.
// It ignores the pointer and never moves.
class HatBackdrop : public QWidget {
    Q_OBJECT
public:
    HatBackdrop(double size, const std::optional<QString>& hatId, const std::optional<HatTint>& tint,
                QWidget* parent = nullptr);

    // Places the art over an avatar whose box starts at `avatarTopLeft` (parent coordinates).
    void placeOn(QPointF avatarTopLeft);
    bool isEmpty() const { return _hat == nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Hat* _hat = nullptr;
    double _size;
    std::optional<HatTint> _tint;
    QPointF _avatarOrigin; // the avatar box's top-left in this widget's coordinates
};

struct HatOverlayOptions {
    bool tipNow = false;   // tip once when shown, and whenever this turns on
    bool tapToTip = false; // tip on a tap and on hover; also tips once when shown
    bool glow = false;     // golden glow behind legendary hats
    bool showName = false; // tooltip with the hat's name
    bool hoverTip = false; // tip when the pointer enters
};

// The hat's front layer over an avatar, which the wearer can tip: a lift (and, for hats
// without a back layer, a tilt) that rises and falls over 900 ms.
class HatOverlay : public QWidget {
    Q_OBJECT
public:
    HatOverlay(double size, const std::optional<QString>& hatId, HatOverlayOptions options,
               const std::optional<HatTint>& tint, QWidget* parent = nullptr);
    ~HatOverlay() override;

    void placeOn(QPointF avatarTopLeft);
    bool isEmpty() const { return _hat == nullptr; }
    void setTipNow(bool tipNow);
    void playTip(bool big);

    // The tip's current strength (0 at rest, 1 at its peak), whether the last tip was big and
    // the transform it puts on the art square.
    double tipValue() const;
    bool bigTip() const { return _bigTip; }
    QTransform tipTransform() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF artSquare() const;

    const Hat* _hat = nullptr;
    double _size;
    HatOverlayOptions _options;
    std::optional<HatPlacement> _placement;
    std::optional<HatTint> _tint;
    double _margin = 0; // room around the art square for the lift and the glow
    QPointF _avatarOrigin;
    ClockAnimation* _tip = nullptr;
    bool _bigTip = true;
    bool _tippedOnShow = false;
};

} // namespace belmiq

#pragma once

#include <QTransform>
#include <QWidget>

#include <optional>

class QPainter;

namespace belmiq {

struct Weapon;

// The held weapon's box beside an avatar of diameter `size`, in avatar coordinates: a square
// of side `side` at `topLeft`, turned by the grip's tilt about its point at 50 % across and
// 84 % down. The art (side x variant scale) is centred in it and may overflow it.
struct HeldWeapon {
    double side;
    QPointF topLeft;
    double artSide;
    QTransform transform; // box coordinates to avatar coordinates

    static HeldWeapon of(const Weapon& weapon, bool altGrip, double size);
    // The turned art square in avatar coordinates.
    QRectF bounds() const;
};

// Paints the held weapon beside an avatar whose square box is `avatar`, for views that paint
// their rows themselves.
void paintHeldWeapon(QPainter& painter, const QRectF& avatar, const Weapon& weapon, bool altGrip);

// The held weapon drawn beside an avatar; zero size for no catalogue weapon. It ignores the
// pointer.
class WeaponOverlay : public QWidget {
    Q_OBJECT
public:
    WeaponOverlay(double size, const std::optional<QString>& weaponId, bool altGrip, QWidget* parent = nullptr);

    void placeOn(QPointF avatarTopLeft);
    bool isEmpty() const { return !_held; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Weapon* _weapon = nullptr;
    double _size;
    bool _altGrip;
    std::optional<HeldWeapon> _held;
    QPointF _avatarOrigin; // the avatar box's top-left in this widget's coordinates
};

} // namespace belmiq

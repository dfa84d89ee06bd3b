#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace belmiq {

struct Weapon;

// A catalogue hat the user does not own yet: its greyed glyph, name and rarity, a lock, and a
// tooltip that tells how to get it. It has no action.
class LockedRewardCard : public QWidget {
    Q_OBJECT
public:
    LockedRewardCard(QString hatRef, QString name, QString rarity, QString how, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _ref;
    QString _name;
    QString _rarity;
};

// An owned weapon in the rewards screen's items grid; a tap wears it (or takes it off).
class WeaponCard : public QWidget {
    Q_OBJECT
public:
    WeaponCard(const Weapon& weapon, bool worn, const std::optional<QString>& reason,
               std::function<void()> onTap, QWidget* parent = nullptr);
    bool isWorn() const { return _worn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const Weapon& _weapon;
    bool _worn;
    std::function<void()> _onTap;
};

// The hat glyph of `hatRef` in BT.709 grey at `opacity`, for locked and open-quest tiles.
void paintGreyHatGlyph(QPainter& painter, const QRectF& box, const QString& hatRef, qreal opacity);
// An image in BT.709 grey, alpha kept.
QImage greyscaleImage(const QImage& image);

} // namespace belmiq

#pragma once

#include <QWidget>

#include <optional>

namespace belmiq {

class ClockAnimation;

// A hat alone on a faceless head, in the theme's colours, for lists, cards and pickers. With
// `animate` it pops in: grows to 1.28 and settles at 1 while wobbling to -12 degrees and back.
class HatGlyph : public QWidget {
    Q_OBJECT
public:
    HatGlyph(const std::optional<QString>& hatId, double size, bool animate, QWidget* parent = nullptr);

    // Plays the pop when `animate` turns on or the hat changes while animating.
    void setHat(const std::optional<QString>& hatId, bool animate);
    bool hasAnimation() const { return _pop != nullptr; }
    // The current pop scale and rotation (1 and 0 at rest).
    double popScale() const;
    double popRotation() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void play();

    std::optional<QString> _hatId;
    double _size;
    bool _animate;
    bool _shownOnce = false;
    ClockAnimation* _pop = nullptr;
};

// Paints a hat's preview in the theme's colours into a square; nothing for an unknown id.
void paintHatGlyph(QPainter& painter, const QRectF& square, const std::optional<QString>& hatId);

} // namespace belmiq

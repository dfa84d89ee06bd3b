#pragma once

#include "features/voice/widgets/voice_room_looks.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPainter;

namespace belmiq {

enum class RoomConnectionQuality;

namespace voice_badges {

// Bars lit for a quality: 3 excellent, 2 good, 1 poor, 0 lost, -1 unknown (no badge).
int litBars(RoomConnectionQuality quality);
QColor qualityColour(RoomConnectionQuality quality);
// The three bars inside a square box, bottom-aligned, 40 %, 70 % and 100 % high.
QList<QRectF> qualityBars(const QRectF& box);
void paintQualityBadge(QPainter& painter, const QRectF& box, RoomConnectionQuality quality);

// A member turned nearly silent: at most 0.175 (the test callers share).
inline bool volumeBadgeShown(double volume) {
    return volume < 0.17500000000000002;
}
int volumePercent(double volume);
// The crossed-out speaker below 2.5 %, else the low one.
VoiceGlyph volumeGlyph(double volume);
QFont volumeBadgeFont(const QFont& base, double iconSize);
QSizeF volumeBadgeSize(const QFont& base, double volume, double iconSize);
void paintVolumeBadge(QPainter& painter, const QPointF& topLeft, double volume, double iconSize);

// A speaking member's glow around the circle of their avatar: six fading rings of `colour`
// whose opacity adds up to `alpha`, from `spread` out to `spread` + `blur` beyond the circle.
void paintSpeakingGlow(QPainter& painter, const QRectF& circle, const QColor& colour, double alpha,
                       double spread, double blur);

// One line of small status text under a member's name: the icon (12) and the label (11) in one
// colour, cut with an ellipsis at `maxWidth`; returns the box it took.
QRectF paintMemberLine(QPainter& painter, const QPointF& topLeft, VoiceGlyph icon, const QString& label,
                       const QColor& colour, bool underline, double maxWidth);
QSizeF memberLineSize(const QFont& base, const QString& label);

} // namespace voice_badges

// Three signal bars for a participant's connection; takes no room at all while the quality is
// unknown.
class ConnectionQualityBadge : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionQualityBadge(RoomConnectionQuality quality, double size = 14,
                                    QWidget* parent = nullptr);
    void setQuality(RoomConnectionQuality quality);
    RoomConnectionQuality quality() const { return _quality; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoomConnectionQuality _quality;
    double _size;
};

// The marker of a member the user turned nearly silent, with the percentage; empty above 17.5 %.
class UserVolumeBadge : public QWidget {
    Q_OBJECT
public:
    explicit UserVolumeBadge(double volume, double iconSize = 12, QWidget* parent = nullptr);
    void setVolume(double volume);
    QString percentText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _volume;
    double _iconSize;
};

// The pointer behaviour of a member's picture or chip: a tap watches the member's share (on a
// narrow window without one it opens the menu), a right click or a long press opens the menu.
// Owned by the wrapped widget; with neither action the widget is left as it is.
class VoiceMemberGestures : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLongPressMs = 500;

    VoiceMemberGestures(QWidget* child, std::function<void()> onWatch, std::function<void()> onMenu,
                        bool narrow);
    ~VoiceMemberGestures() override;
    // New actions for the same view (its member started sharing, the window narrowed).
    void setActions(std::function<void()> onWatch, std::function<void()> onMenu, bool narrow);
    bool hasTap() const { return bool(_tap); }
    bool hasMenu() const { return bool(_menu); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancelLongPress();

    QWidget* _child;
    std::function<void()> _tap;
    std::function<void()> _menu;
    QObject* _tooltipGuard = nullptr;
    int _longPress = 0;
    bool _longPressFired = false;
};

} // namespace belmiq

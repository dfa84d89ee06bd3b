#pragma once

#include "core/models/person.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace belmiq {

class ClockAnimation;

// One slanted panel of a person's game banner.
struct GameBannerSegment {
    QColor color;
    qreal fraction = 1; // of the banner's width; the fractions add up to 1
    QString label;      // empty for the panel of a person without games
    std::optional<QString> artUrl;
};

// Where one panel stands in a banner of a width: its slanted outline and its label's box.
struct GameBannerPanel {
    QPolygonF outline;
    QRectF labelBox; // empty width: no label
};

// The horizontal lean of the panels' sides on each side of the middle: tan(14°) × height / 2.
qreal gameBannerLean(qreal height);
// The three most played games as shares of the play time (none below 0.14 before the shares
// are scaled back to 1), or one panel in the name's colour when there are none.
QList<GameBannerSegment>
gameBannerSegments(const QList<Answer>& games, const QString& displayName,
                   const std::function<std::optional<QString>(const QString&)>& artFor);
QList<GameBannerPanel> gameBannerPanels(const QList<GameBannerSegment>& segments, qreal width, qreal height);

// The strip across the top of a person card: the games as slanted panels with their cover art
// (loaded when painted) and names, fading into the card below. What it draws is kept as one
// picture until it changes, so the list scrolling over it copies pixels: its tall gradient fills
// and slanted lines, drawn again on every paint, each went through Qt's worker threads.
class GameBanner : public QWidget {
public:
    static constexpr int kHeight = 112;

    GameBanner(const QList<Answer>& games, const QString& displayName, QWidget* parent = nullptr);

    // Shows another person's games, as a banner made for them would.
    void setGames(const QList<Answer>& games, const QString& displayName);
    const QList<GameBannerSegment>& segments() const { return _segments; }
    // The cover art grows to 1.06 while the card is hovered.
    void setHovered(bool hovered);
    qreal artScale() const { return _scale; }
    // The part of the banner that shows, in its own coordinates (the card's rounded top); what
    // lies outside stays the card's. The whole banner shows while it is empty.
    void setOutline(const QRegion& outline);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The picture goes with the banner out of sight: the grid keeps pages of hidden cards.
    void hideEvent(QHideEvent* event) override;

private:
    // How much of a panel's cover shows, 0 to 1: a cover that arrives after the banner was first
    // painted fades in; one that was there at once shows whole.
    qreal artOpacity(qsizetype segment, bool loaded);
    // Draws the panels, covers, labels and fade over the card's colour, as the card shows them;
    // whether a cover it asked for is still to come.
    bool draw(QPainter& painter);
    // What the banner shows changed: the kept picture is drawn again at the next paint.
    void redraw();

    // A panel's cover: whether it has shown yet, and its fade while it runs.
    struct ArtFade {
        bool seen = false;
        ClockAnimation* run = nullptr;
    };

    QList<GameBannerSegment> _segments;
    QList<ArtFade> _artFades;
    bool _painted = false;
    qreal _scale = 1;
    QVariantAnimation* _zoom = nullptr;
    QMetaObject::Connection _artArrivals;
    QRegion _outline;
    QImage _picture;
    // The card colours the picture was drawn with, and whether a cover it asked for had not arrived.
    QColor _pictureCard;
    bool _pictureLight = false;
    bool _pictureStale = true;
    bool _artAwaited = false;
};

} // namespace belmiq

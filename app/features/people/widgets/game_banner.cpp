/*
 * Turns a person's heaviest games into slanted colour panels with cover art and paints them as a
 * banner that fades into the card. setGames builds the segments and resets the zoom and cover
 * fades; gameBannerPanels turns their fractions into shapes and label boxes. The result is drawn
 * into a kept picture that paintEvent copies, and redraw marks it stale when the games, outline,
 * zoom, a fade or an awaited cover change it. While draw reports a missing cover, images arriving
 * in the store trigger another drawing.
 */
#include "features/people/widgets/game_banner.h"

#include "core/constants/app_colors.h"
#include "core/services/activity/game_allowlist.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "shared/avatar/user_avatar.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/row_bands.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

namespace belmiq {

namespace {

// The floor applies before the shares are scaled back to a sum of 1, so a panel can end up a
// little narrower than this.
constexpr qreal kMinShare = 0.14;
constexpr qint64 kArtFadeMs = 150;

// An amount of 0 gives `from` and 1 gives `to`. The result is opaque whatever the alpha of the two
// colours.
QColor mixedOpaque(const QColor& from, const QColor& to, qreal amount) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount, 1);
}

} // namespace

// Half the sideways run of a line tilted by 14 degrees: at a height of 112 about 14 pixels. A seam
// at x runs from x + lean at the top to x - lean at the bottom.
qreal gameBannerLean(qreal height) {
    return std::tan(14 * M_PI / 180) * height / 2;
}

QList<GameBannerSegment>
gameBannerSegments(const QList<Answer>& games, const QString& displayName,
                   const std::function<std::optional<QString>(const QString&)>& artFor) {
    // Without games one panel fills the banner in the colour of the display name, with no label
    // and no cover.
    if (games.isEmpty())
        return {GameBannerSegment{UserAvatar::colorForName(displayName), 1, QString(), std::nullopt}};
    QList<Answer> heaviest = games;
    // Stable, so games of equal weight keep the order they came in, which also decides which of
    // them make the first three.
    std::stable_sort(heaviest.begin(), heaviest.end(),
                     [](const Answer& a, const Answer& b) { return a.weight > b.weight; });
    heaviest = heaviest.mid(0, 3);
    qreal total = 0;
    for (const Answer& game : heaviest)
        total += qreal(game.weight);
    QList<qreal> shares;
    qreal raisedSum = 0;
    for (const Answer& game : heaviest) {
        // Weights that add up to less than 1 are shared out equally, which also avoids dividing by
        // zero: three games of weight 0 get a third each.
        const qreal share = total < 1 ? 1.0 / heaviest.size() : qreal(game.weight) / total;
        // Raises light games to the floor, and the loop below divides by the new sum. Weights 98,
        // 1 and 1 become 0.98, 0.14 and 0.14, sum 1.26, and end as about 0.78, 0.11 and 0.11.
        shares.append(std::max(share, kMinShare));
        raisedSum += shares.last();
    }
    QList<GameBannerSegment> segments;
    for (qsizetype i = 0; i < heaviest.size(); ++i)
        segments.append({UserAvatar::colorForName(heaviest[i].label), shares[i] / raisedSum,
                         heaviest[i].label, artFor ? artFor(heaviest[i].label) : std::nullopt});
    return segments;
}

// Gives one panel per segment in the same order, which draw relies on when it uses one index for
// both.
QList<GameBannerPanel> gameBannerPanels(const QList<GameBannerSegment>& segments, qreal width, qreal height) {
    const qreal lean = gameBannerLean(height);
    const qreal labelInset = lean * 82 / 112;
    QList<GameBannerPanel> panels;
    qreal before = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const qreal x = width * before;
        const qreal w = width * segments[i].fraction;
        before += segments[i].fraction;
        // The first and last panels reach past the banner, since their slanted ends would leave
        // bare wedges in the corners. With a lean of 14 the first starts at -16, so its edge runs
        // from -2 at the top to -30 at the bottom.
        const qreal left = i == 0 ? -(lean + 2) : x;
        const qreal right = i + 1 == segments.size() ? width + lean + 2 : x + w;
        GameBannerPanel panel;
        panel.outline << QPointF(left + lean, 0) << QPointF(right + lean, 0) << QPointF(right - lean, height)
                      << QPointF(left - lean, height);
        // The box is kept within the banner: at a width of 300, a second panel from 150 with an
        // inset of 10 has its label from 160 to 300, not 310.
        const qreal labelLeft = std::clamp(x + labelInset, 0.0, width);
        const qreal labelRight = std::clamp(x + labelInset + w, 0.0, width);
        panel.labelBox = QRectF(labelLeft, 9, std::max<qreal>(0, labelRight - labelLeft), 14);
        panels.append(panel);
    }
    return panels;
}

GameBanner::GameBanner(const QList<Answer>& games, const QString& displayName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("game_banner"));
    // The mouse goes to what lies beneath, so the banner gets no hover of its own and has to be
    // told through setHovered.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kHeight);
    setGames(games, displayName);
}

void GameBanner::setGames(const QList<Answer>& games, const QString& displayName) {
    GameAllowlist& allowlist = GameAllowlist::instance();
    // Has to come before the segments are built, as they look up their covers in the list.
    allowlist.load(); // reads its file once
    // A banner shown for someone else starts as a new one: at rest, its covers not seen yet.
    if (_zoom)
        _zoom->stop();
    _scale = 1;
    // The runs are children of the banner and would go on ticking after their entries are replaced
    // below.
    for (const ArtFade& fade : std::as_const(_artFades))
        delete fade.run;
    // Until the first drawing sets this, covers that are already at hand appear at once instead of
    // fading in.
    _painted = false;
    _segments =
        gameBannerSegments(games, displayName, [&](const QString& name) { return allowlist.artFor(name); });
    // One entry per segment, as artOpacity looks them up by segment index.
    _artFades = QList<ArtFade>(_segments.size());
    const bool hasArt =
        std::any_of(_segments.cbegin(), _segments.cend(),
                    [](const GameBannerSegment& segment) { return segment.artUrl.has_value(); });
    // One connection serves all covers and stays over changes of games as long as one segment has
    // a cover. It is dropped when none has.
    if (hasArt && !_artArrivals)
        _artArrivals = connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] {
            // The slot does not look at which image arrived, so this keeps a banner with all its
            // covers from redrawing for images meant for others.
            if (_artAwaited)
                redraw();
        });
    else if (!hasArt && _artArrivals)
        disconnect(std::exchange(_artArrivals, {}));
    redraw();
}

// The region, in the banner's coordinates, that stays visible; paintEvent makes the rest
// transparent. An empty region means no masking.
void GameBanner::setOutline(const QRegion& outline) {
    if (outline == _outline)
        return;
    _outline = outline;
    redraw();
}

void GameBanner::hideEvent(QHideEvent*) {
    // Frees the pixels while hidden. The null image no longer matches the widget's size, so the
    // next paint draws it anew.
    _picture = QImage();
}

void GameBanner::redraw() {
    // Not dropped here: a fade started while the picture is drawn asks for this.
    _pictureStale = true;
    update();
}

void GameBanner::setHovered(bool hovered) {
    const qreal target = hovered ? 1.06 : 1.0;
    if (!_zoom) {
        _zoom = new QVariantAnimation(this);
        _zoom->setDuration(300);
        _zoom->setEasingCurve(QEasingCurve::OutCubic);
        connect(_zoom, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            _scale = value.toReal();
            redraw();
        });
    }
    _zoom->stop();
    // Starts at the present scale, so leaving halfway through the zoom turns back from there
    // without a jump.
    _zoom->setStartValue(_scale);
    _zoom->setEndValue(target);
    _zoom->start();
}

// How far the cover of a segment has faded in: 0 while it is not loaded, 1 if it was there at the
// first drawing, and in between while its fade runs. `seen` lets a fade start once only, so later
// drawings do not restart it.
qreal GameBanner::artOpacity(qsizetype segment, bool loaded) {
    ArtFade& fade = _artFades[segment];
    if (loaded && !fade.seen) {
        fade.seen = true;
        if (_painted) {
            fade.run = new ClockAnimation(kArtFadeMs, this);
            connect(fade.run, &ClockAnimation::ticked, this, [this] { redraw(); });
            fade.run->start();
        }
    }
    if (!loaded)
        return 0;
    return fade.run ? fade.run->progress() : 1;
}

void GameBanner::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The picture is kept in device pixels: a banner of 300 by 112 at a ratio of 1.5 needs 450 by
    // 168.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QColor card = AppColors::cardBackground();
    // Besides redraw, a new size, screen ratio, card colour or theme makes the picture out of
    // date; these are compared here because nothing calls redraw for them.
    if (_pictureStale || _picture.size() != pixels || _picture.devicePixelRatio() != ratio ||
        _pictureCard != card || _pictureLight != AppColors::isLight()) {
        // Cleared before drawing, so that a redraw asked for while drawing sets it again and is
        // not lost.
        _pictureStale = false;
        if (_picture.size() != pixels)
            _picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _picture.setDevicePixelRatio(ratio);
        // Laid on the card's colour, as the card paints it beneath: the antialiased seams
        // between panels let it through.
        _picture.fill(card);
        _pictureCard = card;
        _pictureLight = AppColors::isLight();
        // A cover can arrive while the picture is drawn, inside the store's own call when its
        // decoding is already done: that arrival draws the picture again too.
        _artAwaited = true;
        QPainter into(&_picture);
        _artAwaited = draw(into);
        if (!_outline.isEmpty()) {
            into.setClipRegion(QRegion(rect()).subtracted(_outline));
            // Transparent paint has no effect when blended over; this mode replaces the pixels
            // outside the outline instead.
            into.setCompositionMode(QPainter::CompositionMode_Source);
            into.fillRect(rect(), Qt::transparent);
        }
    }
    // Unmasked, the banner paints under a plain rectangle, where the picture is copied in one go.
    QPainter painter(this);
    painter.drawImage(0, 0, _picture);
}

// Returns whether a cover is still missing, which paintEvent keeps to decide if a later arrival
// matters.
bool GameBanner::draw(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // The washes, covers, slanted lines and fade are each as tall as the banner.
    const auto tall = [&](const std::function<void(QPainter&)>& paint) {
        paintInRowBands(painter, rect(), 24, paint);
    };
    const QColor card = AppColors::cardBackground();
    const QList<GameBannerPanel> panels = gameBannerPanels(_segments, w, h);
    bool awaited = false;
    QFont labelFont = appFont(9);
    labelFont.setWeight(QFont::Bold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const bool light = AppColors::isLight();
    for (qsizetype i = 0; i < panels.size(); ++i) {
        const GameBannerSegment& segment = _segments[i];
        const GameBannerPanel& panel = panels[i];
        const QRectF bounds = panel.outline.boundingRect();
        QPainterPath shape;
        shape.addPolygon(panel.outline);
        shape.closeSubpath();
        // Runs from 40 % of the game's colour at the top right to 12 % at the bottom left, mixed
        // with the card's colour.
        QLinearGradient wash(bounds.topRight(), bounds.bottomLeft());
        wash.setColorAt(0, mixedOpaque(card, segment.color, 0.4));
        wash.setColorAt(1, mixedOpaque(card, segment.color, 0.12));
        // Only a cover needs the panel as a clip; the wash alone is the panel filled.
        tall([&](QPainter& band) { band.fillPath(shape, wash); });
        qreal artShown = 0;
        if (segment.artUrl) {
            // In device pixels and without the hover scale, so each step of the zoom asks for the
            // image with the same bound.
            const QSize bound = (bounds.size() * devicePixelRatioF()).toSize();
            ImageRequest request;
            request.url = *segment.artUrl;
            request.decodeBound = bound;
            const std::optional<QImage> art = ImageStore::instance().image(request);
            awaited = awaited || !art;
            artShown = artOpacity(i, art.has_value());
            if (art) {
                // Fills the panel's bounds and keeps the proportions: a 600 by 900 cover over 150
                // by 112 becomes 150 by 225, is centred and loses its top and bottom. The hover
                // scale enlarges the bounds first, so the cover grows about its centre.
                const QSizeF cover =
                    QSizeF(art->size()).scaled(bounds.size() * _scale, Qt::KeepAspectRatioByExpanding);
                QLinearGradient veil(bounds.topRight(), bounds.bottomLeft());
                veil.setColorAt(0, withAlpha(card, 0.34));
                veil.setColorAt(1, withAlpha(card, 0.66));
                tall([&](QPainter& band) {
                    band.setClipPath(shape, Qt::IntersectClip);
                    band.setOpacity(artShown);
                    band.drawImage(
                        QRectF(bounds.center() - QPointF(cover.width() / 2, cover.height() / 2), cover),
                        *art);
                    // Drawn at the cover's opacity, so the veil comes in together with it.
                    band.fillRect(bounds, veil);
                });
            }
        }
        // The label stands in for the cover until it has faded in.
        if (artShown < 1 && !segment.label.isEmpty() && panel.labelBox.width() > 0) {
            painter.save();
            painter.setOpacity(1 - artShown);
            painter.setFont(labelFont);
            const QString text = QFontMetricsF(labelFont).elidedText(segment.label.toUpper(), Qt::ElideRight,
                                                                     panel.labelBox.width());
            // Outside the light theme a dark copy one pixel lower sets the pale text off from the
            // wash.
            if (!light) {
                painter.setPen(QColor(0, 0, 0, 0xCC));
                painter.drawText(panel.labelBox.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, text);
            }
            painter.setPen(light ? AppColors::onSurface70() : QColor(255, 255, 255, 140));
            painter.drawText(panel.labelBox, Qt::AlignHCenter | Qt::AlignTop, text);
            painter.restore();
        }
    }
    const qreal lean = gameBannerLean(h);
    // Drawn after all panels, because a panel painted later would cover half of the line on its
    // edge. Lines stand only between segments, so three segments have two.
    tall([&](QPainter& band) {
        band.setPen(QPen(QColor(0, 0, 0, 0x66), 1.5));
        qreal before = 0;
        for (qsizetype i = 0; i < _segments.size(); ++i) {
            if (i > 0) {
                const qreal x = w * before;
                band.drawLine(QPointF(x + lean, 0), QPointF(x - lean, h));
            }
            before += _segments[i].fraction;
        }
    });
    QLinearGradient fade(0, 0, 0, h);
    fade.setColorAt(0, withAlpha(card, 0));
    fade.setColorAt(0.3, withAlpha(card, 0.45));
    // From 62 % of the height down the card's colour covers everything, so the banner's lower end
    // merges with the card.
    fade.setColorAt(0.62, card);
    fade.setColorAt(1, card);
    tall([&](QPainter& band) { band.fillRect(rect(), fade); });
    // From here on, a cover that arrives fades in.
    _painted = true;
    return awaited;
}

} // namespace belmiq

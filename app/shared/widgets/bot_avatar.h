#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class QPainter;

namespace belmiq {

// How a bot's square picture looks: its size and corners, the stronger colours of `accent`, and
// an optional (background, glyph) pair that replaces the theme's.
struct BotAvatarLook {
    double size = 38;
    double radius = 10;
    bool accent = true;
    std::optional<std::pair<QColor, QColor>> tint;

    QColor background() const;
    QColor glyph() const;
};

// The robot glyph, centred in `box` at 0.52 of its side.
void paintBotGlyph(QPainter& painter, const QRectF& box, const QColor& color);
// The picture at `iconUrl` (trimmed, used unchanged) covering `box` with rounded corners, or
// the robot glyph on its square while there is none or it failed. Painted lists call this.
void paintBotAvatar(QPainter& painter, const QRectF& box, const BotAvatarLook& look, const QString& iconUrl);

// The robot glyph alone, in the tertiary text colour of the theme shown: empty lists' art.
QWidget* botGlyphArt(int size);

// A bot's picture in a widget of its own; repaints once the picture arrives.
class BotAvatar : public QWidget {
    Q_OBJECT
public:
    BotAvatar(QString iconUrl, BotAvatarLook look, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _url;
    BotAvatarLook _look;
};

} // namespace belmiq

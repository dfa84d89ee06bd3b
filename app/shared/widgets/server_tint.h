#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

namespace belmiq {

// The stable colour of a server or bot without artwork, from a text key (its id): the same key
// gives the same hue on every device and run, and no hue falls in the oranges and yellows
// from 25 to 80 degrees.
struct ServerTint {
    double hue = 0;

    static ServerTint of(const QString& key) { return {hueFor(key)}; }
    static double hueFor(const QString& key);

    // The companion hue of the banner, also outside the excluded band.
    double secondHue() const;
    QColor avatarBackground() const;
    QColor avatarForeground() const;
    // From the top start corner to the bottom end corner of `area`.
    QLinearGradient bannerGradient(const QRectF& area, bool rightToLeft = false) const;

    static QColor hsl(double hue, double saturation, double lightness);
};

} // namespace belmiq

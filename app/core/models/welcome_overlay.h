#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace belmiq {

// Where and how a new member's name is written on a community's welcome image. Geometry is
// in fractions of the image: x, y and width of its width, y and height of its height.
struct WelcomeOverlay {
    double x = 0.5; // centre of the text box
    double y = 0.5;
    double size = 0.08; // font size as a fraction of the image width
    std::optional<double> width = 0.6;
    std::optional<double> height = 0.25;
    QString align = QStringLiteral("center"); // "left", "center" or "right"
    std::optional<QString> text; // template with "{username}" and "{server}"; none: the name alone
    QString color = QStringLiteral("white"); // "white", "primary", "primary_light", "secondary", "gold"
    bool glow = true;

    struct Changes {
        std::optional<QString> align = {};
        std::optional<QString> color = {};
        std::optional<bool> glow = {};
        std::optional<double> size = {};
        std::optional<QString> text = {}; // a blank text clears it
    };

    // The default members are the overlay the editor starts from.
    static const WelcomeOverlay& defaultOverlay();

    // None unless the value is an object whose x, y and size are numbers in range; other keys
    // fall back one by one.
    static std::optional<WelcomeOverlay> tryParse(const Json& json);
    // The entries with a text key whose value parses, in order.
    static QList<QPair<QString, WelcomeOverlay>> mapFrom(const Json& json);
    Json toJson() const;

    // The text box for an image of `imagePixels`, inside the image.
    QRectF boxFor(const QSizeF& imagePixels) const;
    // A rectangle of legal size pushed wholly inside the image.
    static QRectF clampBox(const QRectF& box);
    WelcomeOverlay withBox(const QRectF& box) const;
    // A copy with the given values and every geometry member brought into range.
    WelcomeOverlay copyWith(const Changes& changes) const;

    // The text to draw: the template with its placeholders filled, or the name for a blank one.
    static QString render(const std::optional<QString>& templateText, const QString& memberName,
                          const QString& serverName);

    QString toString() const;
    bool operator==(const WelcomeOverlay&) const = default;
};

size_t qHash(const WelcomeOverlay& overlay, size_t seed = 0);

} // namespace belmiq

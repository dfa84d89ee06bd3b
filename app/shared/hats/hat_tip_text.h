#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

struct Hat;

// The whole content of a chat message that tips a hat: "[tiphat:HAT:TARGET]" or
// "[tiphat:HAT:TARGET:NAME]", "-" standing for no hat or the whole channel, NAME
// percent-encoded. Anyone can type one: what it names is the sender's claim, so the tip line
// is attributed to the message's real author, names only catalogue hats, and shows the target
// name on one line of bounded length.
struct HatTipMarker {
    std::optional<QString> hatId;
    std::optional<QString> targetUserId;
    std::optional<QString> targetName;

    QString encode() const;
    static std::optional<HatTipMarker> parse(const QString& content);

    bool operator==(const HatTipMarker&) const = default;
};

// The longest target name a tip line shows.
inline constexpr qsizetype kHatTipNameMaxLength = 64;

struct HatTipSpan {
    QString text;
    bool bold = false; // the sender and the target
};

// Every span is 13 px in this colour.
inline constexpr QRgb kHatTipLineColour = 0xFFCDB7FF;

// The pieces of a tip line ("{sender} tips their {hat} to {target}" and its variants).
QList<HatTipSpan> hatTipLineSpans(const Hat* hat, const QString& senderName,
                                  const std::optional<QString>& targetName);
QString hatTipButtonLabel(const Hat* hat, bool tipped);

} // namespace belmiq

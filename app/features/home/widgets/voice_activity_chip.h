#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace belmiq {

class ImageStore;
class VoiceActivityCard;

// One line of the voice activity card.
struct VoiceActivityLine {
    enum class Kind { channel, person, more };

    VoiceActivityLine(Kind kind, QString text, QString avatarUrl, QString userId = {})
        : kind(kind)
        , text(std::move(text))
        , avatarUrl(std::move(avatarUrl))
        , userId(std::move(userId)) {}

    Kind kind;
    QString text;
    QString avatarUrl; // people only
    QString userId;    // people only: whose weapon the avatar holds

    bool operator==(const VoiceActivityLine&) const = default;
};

// The small green headset at a rail tile's corner while people are in the server's voice
// channels. Hovering it opens a card beside it, away from the rail, listing each channel and
// who is in it; the card stays while the pointer is over the chip or the card and closes
// 150 ms after it left both. It shows only what the rail gives it.
class VoiceActivityChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 18;
    static constexpr qint64 kHideDelayMs = 150;
    static constexpr int kCardGap = 8;
    static constexpr int kShownPeopleLimit = 4; // more than this: the first 3 and a count

    // `presenceByChannel`: voice channel id -> entries read for "username" and "avatar_url";
    // `channelNames`: the names to show (an id without one shows as itself).
    VoiceActivityChip(QHash<QString, QList<Json>> presenceByChannel, QHash<QString, QString> channelNames,
                      QWidget* parent = nullptr);
    ~VoiceActivityChip() override;

    // New presence from the rail; an open card shows it at once.
    void setPresence(QHash<QString, QList<Json>> presenceByChannel, QHash<QString, QString> channelNames);
    // The chip for new presence: `shown` itself when it is a chip, so that its open card stays
    // open, else a new one.
    static VoiceActivityChip* showing(QHash<QString, QList<Json>> presenceByChannel, QHash<QString, QString> channelNames,
                                      QWidget* shown);

    bool isCardShown() const;
    VoiceActivityCard* card() const { return _card; }

    // The card's lines: channels in id order, each followed by its people.
    static QList<VoiceActivityLine> cardLines(const QHash<QString, QList<Json>>& presenceByChannel,
                                              const QHash<QString, QString>& channelNames);
    // Where the card's top-left goes for a chip at `chipRect` (global) and a card of `cardSize`.
    static QPoint cardPosition(const QRect& chipRect, const QSize& cardSize, Qt::LayoutDirection direction);

    // The pointer entered or left the card.
    void setOverCard(bool over);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showCard();
    void scheduleHide();
    void cancelHide();
    void refreshAccessibleName();

    QHash<QString, QList<Json>> _presence;
    QHash<QString, QString> _names;
    QPointer<VoiceActivityCard> _card;
    int _hideTimer = 0;
    bool _overChip = false;
    bool _overCard = false;
};

// The floating card of a voice activity chip.
class VoiceActivityCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 180;
    static constexpr int kMaxWidth = 280;
    static constexpr int kNameMaxWidth = 160;

    explicit VoiceActivityCard(VoiceActivityChip& chip);

    void setLines(QList<VoiceActivityLine> lines);
    const QList<VoiceActivityLine>& lines() const { return _lines; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int lineHeight(const VoiceActivityLine& line) const;

    VoiceActivityChip& _chip;
    QList<VoiceActivityLine> _lines;
};

} // namespace belmiq

#pragma once

#include "core/models/message_embed.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

namespace belmiq {

// The fields of an embed as they stand in lines: up to three inline fields share a line, a field
// that is not inline has a line of its own.
QList<QList<EmbedField>> embedFieldLines(const QList<EmbedField>& fields);

// A footer's time: "HH:mm" on today's date, else "yyyy-MM-dd".
QString embedShortTime(const QDateTime& time, const QDateTime& now);

// The accent bar of an embed: its colour's low 24 bits, opaque; the app's accent without one.
QColor embedBarColor(const std::optional<qint64>& color);

// One bot embed: an accent bar on the leading edge and a body with author, title, description,
// fields, thumbnail, image and footer, each when present. Named "embed_card"; its parts
// "embed-title-link" (a title with a link), "embed-description", "embed-footer-icon" and
// "embed-timestamp". A titled link opens in the browser once the user saw its host.
class EmbedCard : public QWidget {
    Q_OBJECT
public:
    EmbedCard(const MessageEmbed& embed, int maxWidth, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> _barColour;
    int _maxWidth;
};

// The embeds of one message or answer, one under the other; empty embeds show nothing.
class EmbedList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 6;

    EmbedList(const QList<MessageEmbed>& embeds, int maxWidth, QWidget* parent = nullptr);

    // Whether any embed of the list draws something.
    static bool showsAnything(const QList<MessageEmbed>& embeds);
};

} // namespace belmiq

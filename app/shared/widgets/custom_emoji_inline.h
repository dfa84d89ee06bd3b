#pragma once

#include "core/models/custom_emoji.h"

#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

// One custom emoji by id, painted at size x size. The record comes from the custom emoji
// service: at once from its cache, else through its batched look-up (per server when the token
// names one), with a faint placeholder meanwhile; an unknown id, a failed look-up or an image
// that does not load shows the shortcode instead. `changed` asks the owner to repaint (and to
// lay out again when size() changed).
class CustomEmojiInline : public QObject {
    Q_OBJECT
public:
    CustomEmojiInline(QString id, QString name, std::optional<QString> serverId, bool animated, double size,
                      QObject* parent = nullptr);

    // A new id or server starts over; the other fields only change the look.
    void setToken(QString id, QString name, std::optional<QString> serverId, bool animated);
    void setSize(double size) { _size = size; }

    const std::optional<CustomEmoji>& emoji() const { return _emoji; }
    bool isLoading() const { return _loading; }
    bool isMissing() const { return _missing; }

    // size x size, or the shortcode's width when the fallback shows.
    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& box) const;

    QString shortcode() const { return u':' + _name + u':'; }
    static double fallbackFontSize(double size);

signals:
    void changed();

private:
    void tryResolve();
    QCoro::Task<> lookUp();
    void takeFromCache();
    bool showsFallback() const;
    bool isAnimated() const;

    QString _id;
    QString _name;
    std::optional<QString> _serverId;
    bool _animated = false;
    double _size = 22;
    std::optional<CustomEmoji> _emoji;
    // The pixel ratio the image was last asked for at, which its cache entry depends on.
    mutable qreal _paintRatio = 2.0;
    bool _loading = false;
    bool _missing = false;
    quint64 _lookUps = 0; // a look-up for an older id is ignored
};

} // namespace belmiq

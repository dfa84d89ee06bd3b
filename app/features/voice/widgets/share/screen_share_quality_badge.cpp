/*
 * Draws a dark rounded badge with a summary of how a share arrives and, when its frames are
 * uneven, a second line about that. setStatus drives it: it stores the status, sizes the badge,
 * shows or hides it and asks for a repaint. sizeHint and paintEvent use the same font, texts and
 * offsets separately, so a change in one has to be repeated in the other.
 */
#include "features/voice/widgets/share/screen_share_quality_badge.h"

#include "core/l10n/translations.h"

#include <QPainter>

namespace belmiq {

namespace {
const QColor kBadgeAmber(0xFF, 0xC1, 0x07);
const QColor kBadgeOrange(0xFF, 0x98, 0x00);
constexpr int kBadgePad = 10;

QFont badgeFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(12);
    return font;
}
} // namespace

ScreenShareQualityBadge::ScreenShareQualityBadge(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("screen_share_quality_badge"));
    // Clicks go through to the widget below, so the badge does not block the viewer's own mouse
    // handling.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString ScreenShareQualityBadge::firstLine(const ScreenShareViewerStatus& status) {
    return status.climbing ? l10n::tr(QStringLiteral("stream_quality_climbing")) + QStringLiteral(" · ") +
                                 status.summary()
                           : status.summary();
}

// The renderer's own counts win when they are uneven, and a count of zero is left out: 3 skipped
// and 0 repeated name only the skipped. Otherwise the smoothness summary is used. Freezes are
// added in either case.
QString ScreenShareQualityBadge::unevenLine(const ScreenShareViewerStatus& status) {
    QString gaps;
    if (status.render && status.render->uneven()) {
        QStringList parts;
        if (status.render->skipped > 0)
            parts << l10n::trArgs(QStringLiteral("stream_frames_skipped"),
                                  {{QStringLiteral("n"), QString::number(status.render->skipped)}});
        if (status.render->repeated > 0)
            parts << l10n::trArgs(QStringLiteral("stream_frames_repeated"),
                                  {{QStringLiteral("n"), QString::number(status.render->repeated)}});
        gaps = parts.join(QStringLiteral(", "));
    } else if (status.smoothness) {
        gaps = status.smoothness->summary();
    }
    QString line = l10n::trArgs(QStringLiteral("stream_uneven_frames"), {{QStringLiteral("gaps"), gaps}});
    if (status.smoothness && status.smoothness->freezes > 0)
        line += QStringLiteral(" · ") +
                l10n::trArgs(QStringLiteral("stream_freezes"),
                             {{QStringLiteral("n"), QString::number(status.smoothness->freezes)}});
    return line;
}

void ScreenShareQualityBadge::setStatus(const std::optional<ScreenShareViewerStatus>& status) {
    // Stored before resizing, because sizeHint reads _status.
    _status = status;
    setVisible(status.has_value());
    if (status) {
        resize(sizeHint());
        setToolTip(firstLine(*status));
    }
    update();
}

QSize ScreenShareQualityBadge::sizeHint() const {
    if (!_status)
        return {0, 0};
    const QFontMetrics metrics(badgeFont(this));
    // The extra 18 is the trend mark, 14 wide, with a gap of 4; paintEvent moves x by the same
    // amount.
    int width = metrics.horizontalAdvance(firstLine(*_status)) + (_status->climbing ? 18 : 0);
    int height = metrics.height();
    if (_status->uneven()) {
        width = std::max(width, metrics.horizontalAdvance(unevenLine(*_status)));
        height += metrics.height() + 2;
    }
    // A climbing status with 100 pixels of text and a line height of 15 gives 138 by 27; a second
    // line no wider makes the height 44.
    return {width + 2 * kBadgePad, height + 2 * 6};
}

void ScreenShareQualityBadge::paintEvent(QPaintEvent*) {
    if (!_status)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    const QFont font = badgeFont(this);
    p.setFont(font);
    const QFontMetrics metrics(font);
    int x = kBadgePad;
    // drawText takes the baseline, so the ascent is added to the top padding of 6.
    const int y = 6 + metrics.ascent();
    if (_status->climbing) {
        // An up-trend mark, then the improving label in amber.
        p.setPen(QPen(kBadgeAmber, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double base = 6 + metrics.height() / 2.0;
        p.drawPolyline(QPolygonF{QPointF(x, base + 4), QPointF(x + 5, base - 1), QPointF(x + 8, base + 2),
                                 QPointF(x + 14, base - 4)});
        x += 18;
        // Drawn in two pieces for the two colours; together they read as firstLine, which sizeHint
        // measured.
        const QString label = l10n::tr(QStringLiteral("stream_quality_climbing"));
        p.drawText(x, y, label);
        x += metrics.horizontalAdvance(label);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(x, y, QStringLiteral(" · ") + _status->summary());
    } else {
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(x, y, _status->summary());
    }
    if (_status->uneven()) {
        p.setPen(kBadgeOrange);
        p.drawText(kBadgePad, y + metrics.height() + 2, unevenLine(*_status));
    }
}

} // namespace belmiq

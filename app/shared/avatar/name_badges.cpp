/*
 * Measures and paints the small marks that follow a name: a text badge, a role image and a styled
 * tag. Measuring and painting a badge share one font and one text lookup, so the box fits the
 * words in the current language. The role image is asked of the image store on each paint, and
 * nothing is drawn until it is there. The tag is not painted here but returned as a run.
 */
#include "shared/avatar/name_badges.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/cached_image.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr double kBadgeFontSize = 10;
constexpr double kBadgePadX = 5;
constexpr double kBadgeHeight = 16;

QFont badgeFont() {
    QFont font = appFont(kBadgeFontSize);
    font.setWeight(QFont::Bold);
    return font;
}

QString badgeText(NameBadge::Kind kind) {
    return l10n::tr(kind == NameBadge::Kind::bot ? QStringLiteral("bot_badge") : QStringLiteral("guest_badge"));
}

} // namespace

// The width is the translated text plus 5 on each side, so it changes with language and font.
// paint() takes its box from here, so a layout that reserves this size matches what is drawn.
QSizeF NameBadge::size(Kind kind) {
    return {QFontMetricsF(badgeFont()).horizontalAdvance(badgeText(kind)) + 2 * kBadgePadX, kBadgeHeight};
}

void NameBadge::paint(QPainter& painter, const QPointF& topLeft, Kind kind) {
    const QRectF box(topLeft, size(kind));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kind == Kind::bot ? AppColors::primary() : AppColors::guestBadgeFill());
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(badgeFont());
    painter.setPen(kind == Kind::bot ? QColor(Qt::white) : AppColors::guestBadgeText());
    painter.drawText(box, Qt::AlignCenter, badgeText(kind));
    painter.restore();
}

void RoleIconBadge::paint(QPainter& painter, const QRectF& box, const RoleIcon& icon, bool animate,
                          ImageStore& images) {
    ImageRequest request;
    request.url = ApiConfig::instance().resolveAttachmentUrl(icon.url);
    request.animate = animate;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The bound is in device pixels, rounded up: a box 15 wide at ratio 1.5 asks for 23.
    const int side = int(std::ceil(box.width() * ratio));
    request.decodeBound = QSize(side, side);
    const auto image = images.image(request);
    if (!image)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 0.2 * box.width(), 0.2 * box.width());
    painter.setClipPath(rounded);
    // The image fills the box without distortion: 40 x 20 in a 16 x 16 box becomes 32 x 16,
    // centred, and the clip cuts 8 off each side.
    const QSizeF covered = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered), *image);
    painter.restore();
}

std::optional<StyledRun> UserTag::spanFor(const std::optional<QString>& tag, double baseFontSize) {
    if (!tag || tag->isEmpty())
        return std::nullopt;
    StyledRun run;
    run.text = u'#' + *tag;
    // Six below the name's size, held within 10 to 14: 18 gives 12, 14 gives 10 and 24 gives 14.
    run.style.fontSize = std::clamp(baseFontSize - 6, 10.0, 14.0);
    run.style.fontWeight = 400;
    run.style.color = AppColors::textTertiary();
    return run;
}

} // namespace belmiq

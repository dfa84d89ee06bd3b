/*
 * Paints two small status lines of fixed height: the marker over a private answer and the progress
 * line of an interaction. Both leave an icon column on the left and draw elided faint text beside
 * it through paintLineText. InteractionThinking derives everything from _state: text() maps the
 * state to words, and visibility, width and painting all follow from that.
 */
#include "features/chat/widgets/components/interaction_lines.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/media_glyphs.h"

#include <QPainter>

namespace belmiq {

namespace {

constexpr int kLineHeight = 20;
constexpr int kIconSize = 14;
constexpr int kGap = 6;

// Cuts the text with an ellipsis when the box is narrower than sizeHint asked for.
void paintLineText(QPainter& painter, const QRect& box, const QString& text) {
    painter.setFont(appFont(12));
    painter.setPen(AppColors::onSurfaceFaint());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

EphemeralMarker::EphemeralMarker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ephemeral_marker"));
    setFixedHeight(kLineHeight);
}

QSize EphemeralMarker::sizeHint() const {
    return {kIconSize + kGap + QFontMetrics(appFont(12)).horizontalAdvance(l10n::tr(QStringLiteral("interaction_only_you"))),
            kLineHeight};
}

void EphemeralMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the icon in the line: (20 - 14) / 2 leaves 3 above and below.
    paintChatIcon(painter, ChatIcon::eyeOff, QRectF(0, (kLineHeight - kIconSize) / 2.0, kIconSize, kIconSize),
                  AppColors::onSurfaceFaint());
    paintLineText(painter, rect().adjusted(kIconSize + kGap, 0, 0, 0), l10n::tr(QStringLiteral("interaction_only_you")));
}

InteractionThinking::InteractionThinking(QWidget* parent)
    : QWidget(parent)
    , _ring(new BusyRing(12, 2, this)) {
    setObjectName(QStringLiteral("interaction_thinking"));
    setFixedHeight(kLineHeight);
    _ring->setGeometry(0, (kLineHeight - 12) / 2, 12, 12);
    _ring->hide();
    // Stays hidden until setState brings a state that has a text.
    hide();
}

void InteractionThinking::setState(std::optional<InteractionState> state) {
    // Stored first, because text() below reads _state to decide whether the line shows. No state,
    // or one without words, hides the whole line.
    _state = state;
    const bool waiting = state == InteractionState::pending || state == InteractionState::deferred;
    _ring->setVisible(waiting);
    setVisible(!text().isEmpty());
    update();
}

QString InteractionThinking::text() const {
    if (_state == InteractionState::timedOut)
        return l10n::tr(QStringLiteral("interaction_no_response"));
    if (_state == InteractionState::pending || _state == InteractionState::deferred)
        return l10n::tr(QStringLiteral("interaction_thinking"));
    return {};
}

QSize InteractionThinking::sizeHint() const {
    return {kIconSize + kGap + QFontMetrics(appFont(12)).horizontalAdvance(text()), kLineHeight};
}

void InteractionThinking::paintEvent(QPaintEvent*) {
    const QString shown = text();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the timed-out state paints a glyph; while waiting, the ring is a child widget that
    // fills the same column.
    if (_state == InteractionState::timedOut)
        paintMediaGlyph(painter, MediaGlyph::error,
                        QRectF(0, (kLineHeight - kIconSize) / 2.0, kIconSize, kIconSize),
                        AppColors::onSurfaceFaint());
    paintLineText(painter, rect().adjusted(kIconSize + kGap, 0, 0, 0), shown);
}

} // namespace belmiq

/*
 * Shows an application update as a one-line strip and keeps it in step with the controller whose
 * state it reads. Each state change, like each theme change, goes through refresh, which sets the
 * texts and the visibility of the parts. When the status differs from the one last shown, refresh
 * also starts the colour ease and has paintParts restyle the parts. The paint event fills the
 * strip with the colour the animation holds at that moment. Clicks change nothing on the strip
 * itself: they act on the controller or open a link, and the strip follows once a new state
 * arrives.
 */
#include "shared/widgets/update_banner.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/icon_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace belmiq {

namespace {

// Both the icon label's fixed size and the pixmap painted for it use this side, so the glyph fits
// its label exactly.
constexpr int kIconSide = 18;
constexpr QRgb kAmber = 0xFFFFC107;

// Moves each channel from base towards tint by share: 0 gives base, 1 gives tint, and a channel of
// 0.2 mixed with 0.8 at 0.38 becomes 0.2 + 0.6 * 0.38 = 0.428. Alpha is not passed on, so the
// result is opaque whatever the inputs were.
QColor mixed(const QColor& base, const QColor& tint, double share) {
    return QColor::fromRgbF(float(base.redF() + (tint.redF() - base.redF()) * share),
                            float(base.greenF() + (tint.greenF() - base.greenF()) * share),
                            float(base.blueF() + (tint.blueF() - base.blueF()) * share));
}

// The status's glyph: a cloud with a down arrow (downloading, available), a device taking an
// update (ready), a turning arrow round a clock (installing), an amber warning (stalled).
void paintStatusGlyph(QPainter& painter, UpdateStatus status, const QRectF& box, const QColor& color) {
    const IconGrid g(painter, box, color, 1.4, 12);
    // The head's two strokes go up and outwards from the tip by the same amount, so they stand at
    // 45 degrees. With (0.28, 0.64, 0.1) the shaft runs from 0.28 down to 0.64 and the head goes
    // from (0.4, 0.54) through the tip to (0.6, 0.54).
    const auto arrowDown = [&](qreal top, qreal bottom, qreal wing) {
        painter.drawLine(g.at(0.5, top), g.at(0.5, bottom));
        painter.drawPolyline(
            QPolygonF({g.at(0.5 - wing, bottom - wing), g.at(0.5, bottom), g.at(0.5 + wing, bottom - wing)}));
    };
    switch (status) {
    case UpdateStatus::downloading:
    case UpdateStatus::available: {
        QPainterPath cloud(g.at(0.26, 0.76));
        // The angles are degrees, and a negative sweep runs clockwise. The first arc goes from the
        // bottom of the left lobe round its left side to its top, the next one over the middle
        // lobe, and the last ends at the bottom of the right lobe. arcTo joins the arcs with
        // straight lines, and closing the path draws the flat base.
        cloud.arcTo(g.rect(0.06, 0.42, 0.40, 0.76), -90, -180);
        cloud.arcTo(g.rect(0.24, 0.20, 0.70, 0.66), 160, -130);
        cloud.arcTo(g.rect(0.58, 0.40, 0.94, 0.76), 80, -170);
        cloud.closeSubpath();
        painter.drawPath(cloud);
        arrowDown(0.40, 0.66, 0.09);
        break;
    }
    case UpdateStatus::ready:
        painter.drawRoundedRect(g.rect(0.28, 0.08, 0.72, 0.92), g.side() * 0.08, g.side() * 0.08);
        arrowDown(0.28, 0.64, 0.1);
        break;
    case UpdateStatus::installing: {
        const QRectF ring = g.rect(0.14, 0.14, 0.86, 0.86);
        // drawArc counts in sixteenths of a degree, hence the factor 16. The arc starts at 150
        // degrees and runs 300 degrees clockwise to 210, which leaves a gap of 60 degrees on the
        // left.
        painter.drawArc(ring, 150 * 16, -300 * 16);
        // The arrowhead sits where the arc starts. 0.36 is the ring's radius, (0.86 - 0.14) / 2,
        // and 150 degrees lies 30 degrees above the left horizontal, which gives about (0.19,
        // 0.32). If the ring or its start angle changes, this point has to change with it.
        const QPointF tail = g.at(0.5 - 0.36 * std::cos(M_PI / 6), 0.5 - 0.36 * std::sin(M_PI / 6));
        painter.drawPolyline(QPolygonF({tail + QPointF(-0.1 * g.side(), -0.02 * g.side()), tail,
                                        tail + QPointF(0.02 * g.side(), -0.11 * g.side())}));
        painter.drawPolyline(QPolygonF({g.at(0.5, 0.32), g.at(0.5, 0.52), g.at(0.64, 0.6)}));
        break;
    }
    case UpdateStatus::stalled: {
        // The warning ignores the colour passed in and sets its own brush and pen, so it looks the
        // same on every fill.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kAmber));
        QPainterPath triangle(g.at(0.5, 0.08));
        triangle.lineTo(g.at(0.95, 0.88));
        triangle.lineTo(g.at(0.05, 0.88));
        triangle.closeSubpath();
        painter.drawPath(triangle);
        // The line is a tenth of the side but at least 1.6: a side of 18 gives 1.8, and the floor
        // applies below 16. The round cap is what turns the single point under the stroke into a
        // round dot.
        painter.setPen(
            QPen(QColor(0x3a, 0x2a, 0x00), std::max(1.6, g.side() / 10), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(g.at(0.5, 0.36), g.at(0.5, 0.6));
        painter.drawPoint(g.at(0.5, 0.75));
        break;
    }
    case UpdateStatus::idle:
        break;
    }
}

} // namespace

// Every part is a child of the strip, so Qt deletes them with it. The controller is only pointed
// to and has to outlive the strip.
UpdateBanner::UpdateBanner(QWidget* parent, UpdateController* controller)
    : QWidget(parent)
    , _controller(controller ? controller : &UpdateController::instance())
    , _icon(new QLabel(this))
    , _label(new QLabel(this))
    , _fallback(new QPushButton(this))
    // "&&": a single ampersand would be taken for a shortcut mark and shown as an underline.
    , _install(new QPushButton(QStringLiteral("Restart && update"), this))
    , _dismiss(new QPushButton(this))
    , _progress(new QProgressBar(this))
    , _spinner(new BusyRing(16, 2, this))
    , _fill(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("update_banner"));
    setMaximumHeight(72);
    _icon->setObjectName(QStringLiteral("update_banner_icon"));
    _icon->setFixedSize(kIconSide, kIconSide);
    _label->setObjectName(QStringLiteral("update_banner_label"));
    _label->setFont(appFont(13));
    _label->setTextFormat(Qt::PlainText);
    // One line: a long text ends in an ellipsis rather than growing the strip.
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _spinner->setObjectName(QStringLiteral("update_banner_spinner"));
    _fallback->setObjectName(QStringLiteral("update_banner_fallback"));
    _fallback->setCursor(Qt::PointingHandCursor);
    _install->setObjectName(QStringLiteral("update_banner_install"));
    _install->setCursor(Qt::PointingHandCursor);
    _dismiss->setObjectName(QStringLiteral("update_banner_dismiss"));
    _dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    _dismiss->setToolTip(QStringLiteral("Dismiss"));
    _dismiss->setFlat(true);
    _dismiss->setCursor(Qt::PointingHandCursor);
    _dismiss->setFixedSize(24, 24);
    _progress->setObjectName(QStringLiteral("update_banner_progress"));
    _progress->setFixedHeight(2);
    _progress->setTextVisible(false);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    row->addWidget(_icon);
    row->addWidget(_label, 1);
    row->addWidget(_fallback);
    row->addWidget(_install);
    row->addWidget(_spinner);
    row->addWidget(_dismiss);
    // Only the row has margins. The column has none, so the thin progress bar runs along the
    // bottom edge over the full width.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(_progress);

    // The channel is read when the button is clicked, so the link fits the state of that moment
    // and not the one the strip was built with.
    connect(_fallback, &QPushButton::clicked, this,
            [this] { openAppLink(fallbackUrl(_controller->state().channel)); });
    connect(_install, &QPushButton::clicked, this,
            [this] { spawn(_controller->install(), _controller, QStringLiteral("update install")); });
    connect(_dismiss, &QPushButton::clicked, this, [this] { _controller->dismiss(); });
    _fill->setDuration(200);
    _fill->setEasingCurve(QEasingCurve::InOutQuad);
    connect(_fill, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(_controller, &UpdateController::stateChanged, this, &UpdateBanner::refresh);
    // The signal reports later changes only, so the state the controller already has is taken over
    // here. This has to come last, because refresh uses all the parts.
    refresh(_controller->state());
}

QColor UpdateBanner::containerFor(UpdateStatus status) {
    // The tint weighs more on a dark theme (38 %) than on a light one (22 %). The panel's own
    // colour stays the larger share in both.
    const QColor tint = status == UpdateStatus::stalled ? AppColors::dangerFill() : AppColors::secondary();
    return mixed(AppColors::panelBackground(), tint, AppColors::isLight() ? 0.22 : 0.38);
}

QColor UpdateBanner::foregroundFor(UpdateStatus status) {
    // Derived from the mixed fill rather than from the tint, so text and icons suit the colour
    // they really stand on.
    return AppColors::onFill(containerFor(status));
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until the animation has been given its values its current value is invalid, so the status's
    // own fill stands in.
    const QVariant fill = _fill->currentValue();
    painter.fillRect(rect(),
                     fill.isValid() ? fill.value<QColor>() : containerFor(_controller->state().status));
}

void UpdateBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A theme change repaints the parts in the new palette at once.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The status itself has not changed, so without this reset refresh would skip the restyle
        // and keep the old palette's colours. It also makes the new fill appear without easing
        // over from the old theme's. The style sheets are set on the children, so restyling them
        // does not lead back into this handler.
        _shownStatus.reset();
        refresh(_controller->state());
    }
}

void UpdateBanner::paintParts(const QColor& foreground) {
    const UpdateStatus status = _controller->state().status;
    // The closure holds copies of the status and the colour, so it does not depend on this call's
    // local variables.
    _icon->setPixmap(paintedIcon(kIconSide, [status, foreground](QPainter& painter, const QRectF& box) {
                         paintStatusGlyph(painter, status, box, foreground);
                     }).pixmap(kIconSide, kIconSide));
    // HexArgb keeps the alpha in the name. The plain form drops it, and the faint colour (40 of
    // 255, about 16 %) and the edge (120 of 255, about 47 %) would come out opaque.
    const QString ink = foreground.name(QColor::HexArgb);
    const QString faint =
        QColor(foreground.red(), foreground.green(), foreground.blue(), 40).name(QColor::HexArgb);
    const QString edge =
        QColor(foreground.red(), foreground.green(), foreground.blue(), 120).name(QColor::HexArgb);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    const QString button =
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %3;"
                       " border-radius: 6px; padding: 3px 10px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:focus { border: 1px solid %1; }")
            .arg(ink, faint, edge);
    _fallback->setStyleSheet(button);
    _install->setStyleSheet(button);
    // The radius of 12 is half the button's fixed side of 24, so the hover background is a circle.
    _dismiss->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 12px; }"
                       "QPushButton:hover { background: %1; }")
            .arg(faint));
    _dismiss->setIcon(paintedIcon(16, [foreground](QPainter& painter, const QRectF& box) {
        const IconGrid g(painter, box, foreground, 1.4, 10);
        painter.drawLine(g.at(0.25, 0.25), g.at(0.75, 0.75));
        painter.drawLine(g.at(0.75, 0.25), g.at(0.25, 0.75));
    }));
    _dismiss->setIconSize(QSize(16, 16));
    _progress->setStyleSheet(QStringLiteral("QProgressBar { background: %2; border: none; }"
                                            "QProgressBar::chunk { background: %1; }")
                                 .arg(ink, faint));
    _spinner->setArcColor(foreground);
}

QString UpdateBanner::labelFor(const UpdateUiState& state) {
    switch (state.status) {
    case UpdateStatus::downloading: {
        if (state.progress <= 0.0)
            return QStringLiteral("Downloading update…");
        // Clamped before rounding, so a progress of 1.5 still reads 100 %. 0.424 gives 42, and
        // 0.004 gives 0 with the number shown, unlike a progress of exactly 0, which has no number
        // at all.
        const long percent = std::lround(std::clamp(state.progress * 100.0, 0.0, 100.0));
        return QStringLiteral("Downloading update… %1%").arg(percent);
    }
    case UpdateStatus::ready:
        return QStringLiteral("A Belmiq update is ready to install.");
    case UpdateStatus::installing:
        return QStringLiteral("Installing update…");
    case UpdateStatus::stalled:
        return QStringLiteral("The update is taking longer than usual.");
    case UpdateStatus::available:
        return QStringLiteral("A new version of Belmiq is available.");
    case UpdateStatus::idle:
        break;
    }
    // Reached for the idle status, which has no text.
    return {};
}

QUrl UpdateBanner::fallbackUrl(UpdateChannel channel) {
    if (channel == UpdateChannel::store)
        return QUrl(QStringLiteral("ms-windows-store://downloadsandupdates"));
    return QUrl(appBaseUrl() + QStringLiteral("/download"));
}

void UpdateBanner::refresh(const UpdateUiState& state) {
    setVisible(state.showBanner());
    _label->setText(labelFor(state));
    // What the app cannot install itself, or is slow to, the user can still fetch.
    _fallback->setText(state.channel == UpdateChannel::store ? QStringLiteral("Open Microsoft Store")
                                                             : QStringLiteral("Download it"));
    _fallback->setVisible(state.status == UpdateStatus::stalled || state.status == UpdateStatus::available);
    // A stalled update offers both ways out, the install and the link. A ready one offers only the
    // install and an available one only the link.
    _install->setVisible(state.status == UpdateStatus::ready || state.status == UpdateStatus::stalled);
    _dismiss->setVisible(!state.mandatory && state.status != UpdateStatus::installing);
    _progress->setVisible(state.status == UpdateStatus::downloading);
    _spinner->setVisible(state.status == UpdateStatus::installing);
    // A hidden strip leaves its parts as they are and takes its look at once when it shows: each
    // part's look is a style sheet of its own, which costs a restyle of the part, and the strip is
    // built hidden at every launch.
    if (!state.showBanner()) {
        // Forgetting the status makes the next showing count as a first look, even when the same
        // status comes back.
        _shownStatus.reset();
    } else if (_shownStatus != state.status) {
        // Read before the start value is replaced: when a status changes in the middle of an ease,
        // the new ease goes on from the colour on the screen instead of jumping.
        const QVariant from = _fill->currentValue();
        const QColor to = containerFor(state.status);
        _fill->stop();
        // The first look comes at once; a change of status eases into the new fill.
        _fill->setStartValue(_shownStatus && from.isValid() ? from : QVariant(to));
        _fill->setEndValue(to);
        _fill->start();
        // Remembered so that the many states that differ only in progress leave the animation and
        // the style sheets alone.
        _shownStatus = state.status;
        paintParts(foregroundFor(state.status));
    }
    // Without a known fraction the bar runs without an end.
    _progress->setRange(0, state.progress > 0.0 ? 1000 : 0);
    // Counted in thousandths, so the bar moves in finer steps than the label: 0.4247 sets 425
    // while the text says 42 %.
    _progress->setValue(int(std::lround(std::clamp(state.progress, 0.0, 1.0) * 1000)));
}

} // namespace belmiq

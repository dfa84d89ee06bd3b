/*
 * Takes files dragged onto a shell widget and hands them to the current claim, showing a veil, a
 * dashed frame and a card while they hover. The target is a child of the shell and sees its drag
 * events through an event filter. On entry it reads the current claim's label and fades in if that
 * claim is enabled; leaving or dropping fades it out. A drop looks the claim up again and delivers
 * only the local files found. All targets share one global claim pointer, set by the claim built
 * last.
 */
#include "shared/widgets/window_drop_target.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "shared/utils/clock_animation.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QUrl>
#include <cmath>

namespace belmiq {

namespace {

// Doesn't own the claim. Building a claim replaces it, and a claim's destructor clears it only
// while it still points there, so an older claim that dies late leaves its successor in place.
WindowDropClaim* gCurrentClaim = nullptr;

constexpr double kDropFrameInset = 12;
constexpr double kDropFrameRadius = 20;
constexpr double kDropCardMaxWidth = 340;

// Dashes of `dash` every `period` along each contour of `path`, the last one cut at the end.
QPainterPath dashedOutline(const QPainterPath& path, double dash, double period) {
    QPainterPath dashes;
    const QList<QPolygonF> contours = path.toSubpathPolygons();
    for (const QPolygonF& contour : contours) {
        QPainterPath one;
        one.addPolygon(contour);
        const double length = one.length();
        // On a contour 50 long with dash 12 and period 20, the dashes run 0 to 12, 20 to 32 and 40
        // to 50. A contour without length yields none.
        for (double d = 0; d < length; d += period) {
            const double end = std::min(d + dash, length);
            // About one segment for every 2 units, and at least two, so that dashes bend around
            // rounded corners: a dash of 12 gets six segments.
            const double steps = std::max(2.0, std::ceil((end - d) / 2));
            dashes.moveTo(one.pointAtPercent(one.percentAtLength(d)));
            for (int i = 1; i <= int(steps); ++i)
                dashes.lineTo(one.pointAtPercent(one.percentAtLength(d + (end - d) * i / steps)));
        }
    }
    return dashes;
}

} // namespace

QString pathLastComponent(const QString& path) {
    // Takes whichever separator comes last, so both path styles work. Without one, both searches
    // give -1 and the whole path is the name; a path ending in a separator gives an empty name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString DroppedItem::name() const {
    return pathLastComponent(path);
}

// Keeps the local files and folders among the URLs, in their order. Null data, data without URLs
// and purely remote URLs all give an empty list, which the event filter treats as nothing to
// accept.
QList<DroppedItem> droppedItemsOf(const QMimeData* mime) {
    QList<DroppedItem> items;
    if (!mime || !mime->hasUrls())
        return items;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        DroppedItem item;
        item.path = url.toLocalFile();
        // A folder's URL may end in a slash, which would leave name() empty. The size check keeps
        // the root "/" itself.
        while (item.path.size() > 1 && item.path.endsWith(QLatin1Char('/')))
            item.path.chop(1);
        item.isDirectory = QFileInfo(item.path).isDir();
        items.append(std::move(item));
    }
    return items;
}

WindowDropClaim::WindowDropClaim(OnDrop onDrop, std::optional<QString> label, bool enabled, QObject* parent)
    : QObject(parent)
    , _onDrop(std::move(onDrop))
    , _label(std::move(label))
    , _enabled(enabled) {
    gCurrentClaim = this;
}

WindowDropClaim::~WindowDropClaim() {
    if (gCurrentClaim == this)
        gCurrentClaim = nullptr;
}

WindowDropClaim* WindowDropClaim::current() {
    return gCurrentClaim;
}

void WindowDropClaim::deliver(const QList<DroppedItem>& items) const {
    if (_onDrop)
        _onDrop(items);
}

WindowDropTarget::WindowDropTarget(QWidget* shell)
    : QWidget(shell)
    , _shell(shell)
    , _fade(new ClockAnimation(kFadeMs, this)) {
    setObjectName(QStringLiteral("window_drop_target"));
    // Lets mouse events through to the widgets beneath, which the target covers while it is shown.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    // Qt sends drag events only to widgets that accept drops; the filter then sees them before the
    // shell does.
    shell->setAcceptDrops(true);
    shell->installEventFilter(this);
    connect(_fade, &ClockAnimation::ticked, this, [this](double progress) {
        // One animation serves both directions: progress counts up for fading in and is inverted
        // for fading out. The widget is hidden only once a fade-out has completed, so it stays
        // visible until then.
        _opacity = _over ? progress : 1 - progress;
        if (!_over && progress >= 1)
            hide();
        update();
    });
}

// Starts a fade only on a real change, so a repeated call doesn't restart it. The geometry is
// taken afresh on showing because resizes are ignored while the target is hidden.
void WindowDropTarget::setOver(bool over) {
    if (over == _over)
        return;
    _over = over;
    if (over) {
        setGeometry(_shell->rect());
        show();
        raise();
    }
    _fade->start();
}

bool WindowDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _shell)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        if (isVisible())
            setGeometry(_shell->rect());
        // Falls through to returning false, so the shell still handles its own resize.
        break;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Files only, and not while a dialog covers the shell.
        if (QApplication::activeModalWidget() || droppedItemsOf(drag->mimeData()).isEmpty())
            return false;
        // The drag is accepted even with no enabled claim, in which case no overlay appears and a
        // drop delivers nothing. The label is fixed here for the whole drag.
        const WindowDropClaim* claim = WindowDropClaim::current();
        _label = claim ? claim->label() : std::nullopt;
        setOver(claim && claim->isEnabled());
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragMove:
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        setOver(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setOver(false);
        const QList<DroppedItem> items = droppedItemsOf(drop->mimeData());
        drop->acceptProposedAction();
        // Looked up anew, since the claim may have been replaced, disabled or destroyed since the
        // drag entered.
        if (const WindowDropClaim* claim = WindowDropClaim::current();
            claim && claim->isEnabled() && !items.isEmpty())
            claim->deliver(items);
        return true;
    }
    default:
        break;
    }
    return false;
}

void paintUploadGlyph(QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Every measure follows the shorter side, so the glyph stays undistorted and centred in any
    // box. At 28 px the pen is about 2.3 wide and the arrow runs from 3.4 below the centre to 9
    // above it.
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    QPen pen(colour, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double w = s * 0.34;
    // The arrow.
    painter.drawLine(QPointF(c.x(), c.y() + s * 0.12), QPointF(c.x(), c.y() - s * 0.32));
    painter.drawPolyline(
        QPolygonF({QPointF(c.x() - s * 0.18, c.y() - s * 0.14), QPointF(c.x(), c.y() - s * 0.32),
                   QPointF(c.x() + s * 0.18, c.y() - s * 0.14)}));
    // The tray.
    painter.drawPolyline(
        QPolygonF({QPointF(c.x() - w, c.y() + s * 0.06), QPointF(c.x() - w, c.y() + s * 0.3),
                   QPointF(c.x() + w, c.y() + s * 0.3), QPointF(c.x() + w, c.y() + s * 0.06)}));
    painter.restore();
}

void paintDropEdgeFrame(QPainter& painter, const QRectF& area, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(area, kDropFrameRadius, kDropFrameRadius);
    // The glow: the outline's 16 px stroke, blurred.
    const QRect bounds = area.toAlignedRect().adjusted(-8, -8, 8, 8);
    // A very small window can leave no area inside the insets; the glow is then skipped, as there
    // is no image to draw into.
    if (bounds.width() > 0 && bounds.height() > 0) {
        QImage stroke(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        stroke.fill(Qt::transparent);
        {
            // Works in an inner scope so that this painter has finished before the image is
            // blurred. The translation maps the frame's coordinates onto the image, which is 8 px
            // larger on each side to hold half of the 16 px stroke.
            QPainter on(&stroke);
            on.setRenderHint(QPainter::Antialiasing);
            on.translate(-bounds.topLeft());
            on.strokePath(outline, QPen(Qt::white, 16));
        }
        QColor glow = colour;
        glow.setAlphaF(0.6f);
        int margin = 0;
        const QImage blurred = blurredSilhouette(stroke, 18, glow, margin);
        // The blurred image is larger than the stroke by margin on every side, so it starts that
        // much further up and left.
        painter.drawImage(bounds.topLeft() - QPoint(margin, margin), blurred);
    }
    // The round caps add 1.25 px at both ends, so dashes of 12 every 20 look about 14.5 long with
    // gaps of 5.5.
    painter.strokePath(dashedOutline(outline, 12, 20),
                       QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

void WindowDropTarget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything drawn below, so the veil, frame and card fade together.
    painter.setOpacity(_opacity);
    QColor veil = AppColors::deepBackground();
    veil.setAlphaF(0.6f);
    painter.fillRect(rect(), veil);
    const QColor accent = AppColors::primary();
    paintDropEdgeFrame(
        painter,
        QRectF(rect()).adjusted(kDropFrameInset, kDropFrameInset, -kDropFrameInset, -kDropFrameInset),
        accent);

    QFont title = appFont(18);
    title.setWeight(QFont::DemiBold);
    QFont labelFont = appFont(14);
    labelFont.setWeight(QFont::Medium);
    // Leaves at least 32 px beside the card: a window 360 wide gives a card of 296 and a text
    // width of 232, while one 800 wide gives the full 340 and 276.
    const double cardWidth = std::min(kDropCardMaxWidth, width() - 64.0);
    const double inner = cardWidth - 64;
    // Must add up the same steps as the drawing below: padding, disc, gap, title, optional label,
    // padding. With a title 22 high and a label 17 high that is 165, or 142 without the label.
    const double height = 24 + 56 + 16 + QFontMetricsF(title).height() +
                          (_label ? 6 + QFontMetricsF(labelFont).height() : 0) + 24;
    const QRectF card(QPointF((width() - cardWidth) / 2, (this->height() - height) / 2),
                      QSizeF(cardWidth, height));
    QColor glowColour = accent;
    paintBoxShadows(painter, card, 16, AppDecorations::cardWithGlow(glowColour));
    QColor border = accent;
    border.setAlphaF(0.35f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(AppColors::panelBackground());
    painter.drawRoundedRect(card, 16, 16);
    const QRectF disc(card.center().x() - 28, card.top() + 24, 56, 56);
    QColor discFill = accent;
    discFill.setAlphaF(0.16f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(discFill);
    painter.drawEllipse(disc);
    paintUploadGlyph(painter, QRectF(disc.center() - QPointF(14, 14), QSizeF(28, 28)), accent);
    double y = disc.bottom() + 16;
    painter.setFont(title);
    painter.setPen(AppColors::onSurface());
    const QRectF titleBox(card.left() + 32, y, inner, QFontMetricsF(title).height());
    painter.drawText(titleBox, Qt::AlignCenter, l10n::tr(QStringLiteral("drop_to_upload")));
    y = titleBox.bottom() + 6;
    if (_label) {
        painter.setFont(labelFont);
        painter.setPen(AppColors::textSecondaryHigh());
        const QRectF labelBox(card.left() + 32, y, inner, QFontMetricsF(labelFont).height());
        // The label is cut with an ellipsis to the text width, so a long one can't run out of the
        // card.
        painter.drawText(labelBox, Qt::AlignCenter,
                         QFontMetricsF(labelFont).elidedText(*_label, Qt::ElideRight, inner));
    }
}

} // namespace belmiq

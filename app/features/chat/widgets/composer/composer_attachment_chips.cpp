/*
 * Paints the pending attachments as wrapped chips and reports which one the user wants removed.
 * setAttachments() turns the host's list into chips in the same order, so a chip's index is also
 * the attachment's index in that list. Layout, painting and hit testing all derive from
 * previewRect(), which keeps the drawn buttons and the clickable areas together. The widget never
 * drops a chip itself: it emits removeRequested and waits for the next setAttachments().
 */
#include "features/chat/widgets/composer/composer_attachment_chips.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/platform/pending_attachment.h"
#include "shared/widgets/cached_image.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kChipOverhang = 6; // the remove button sits this far outside the preview
constexpr int kChipLabelGap = 2;
constexpr int kChipLabelHeight = 14;
// One row without the gap to the next: 6 + 60 + 2 + 14 = 82 px.
constexpr int kChipRowHeight =
    kChipOverhang + ComposerAttachmentChips::kPreview + kChipLabelGap + kChipLabelHeight;

// Identical bytes give the same key, so the same picture staged twice shares one entry. For an
// address the key is left unset.
ImageRequest chipImageRequest(const QString& url, const QByteArray& bytes) {
    ImageRequest request;
    request.bytes = bytes;
    request.url = url;
    // Bytes in memory have no address: their entry is named by their contents.
    if (!bytes.isEmpty())
        request.cacheKey = QStringLiteral("pending:%1:%2").arg(qHash(bytes)).arg(bytes.size());
    request.decodeBound = QSize(2 * ComposerAttachmentChips::kPreview, 2 * ComposerAttachmentChips::kPreview);
    return request;
}

} // namespace

ComposerAttachmentChips::ComposerAttachmentChips(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("composer_attachments"));
    // Without tracking, move events arrive only while a button is held, and the remove buttons
    // would not light up on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The signals are not matched to a chip: whichever image arrives or fails, the whole strip is
    // repainted and paintEvent asks the store again.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, [this] { update(); });
    hide();
}

void ComposerAttachmentChips::setAttachments(const QList<PendingAttachment>& attachments) {
    _chips.clear();
    bool anyUploading = false;
    for (const PendingAttachment& attachment : attachments) {
        Chip chip;
        chip.label = attachment.remoteUrl ? QStringLiteral("GIF") : attachment.name;
        chip.uploading = attachment.uploading;
        anyUploading = anyUploading || attachment.uploading;
        // The first match decides, so a video, audio or document shows its glyph even if it also
        // has an address. Only chips without a glyph ask for a picture.
        if (attachment.isVideo)
            chip.glyph = QStringLiteral("\u25B6");
        else if (attachment.isAudio)
            chip.glyph = QStringLiteral("\u266B");
        else if (attachment.isFile)
            chip.glyph = QStringLiteral("\U0001F5CE");
        else if (attachment.remoteUrl)
            chip.imageUrl = *attachment.remoteUrl;
        else
            chip.bytes = attachment.bytes;
        _chips.append(std::move(chip));
    }
    // One timer turns all spinners, and 0 means none is running, so repeated calls during an
    // upload do not stack timers. At 6 degrees per 16 ms tick a full turn takes 60 ticks, just
    // under a second.
    if (anyUploading && _spinTimer == 0)
        _spinTimer = Clock::instance().periodic(16, this, [this] {
            _spin = std::fmod(_spin + 6, 360.0);
            update();
        });
    if (!anyUploading && _spinTimer != 0) {
        Clock::instance().cancel(_spinTimer);
        _spinTimer = 0;
    }
    setVisible(!_chips.isEmpty());
    // Before the first layout the width may be 0, which would put each chip on a row of its own;
    // 600 stands in until a resize brings the real width.
    setFixedHeight(heightForWidth(width() > 0 ? width() : 600));
    updateGeometry();
    update();
}

// Takes the width as an argument so heightForWidth() can try widths the widget does not have. At
// 300 px, (300 - 6) / 68 gives 4 per row, so index 5 lands in row 1, column 1, at x = 68 and y = 6
// + 90 = 96. At least one chip per row is assumed, which also avoids dividing by zero when the
// widget is very narrow.
QRect ComposerAttachmentChips::previewRect(int index, int width) const {
    const int step = kPreview + kGap;
    const int perRow = std::max(1, (width - kChipOverhang) / step);
    const int row = index / perRow;
    const int column = index % perRow;
    return QRect(column * step, kChipOverhang + row * (kChipRowHeight + kGap), kPreview, kPreview);
}

int ComposerAttachmentChips::heightForWidth(int width) const {
    if (_chips.isEmpty())
        return 0;
    const QRect last = previewRect(int(_chips.size()) - 1, width);
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1. A single row comes to
    // 65 + 1 + 2 + 14 + 4 = 86 px.
    return last.bottom() + 1 + kChipLabelGap + kChipLabelHeight + 4;
}

QSize ComposerAttachmentChips::sizeHint() const {
    return QSize(QWidget::sizeHint().width(), heightForWidth(width() > 0 ? width() : 600));
}

QRect ComposerAttachmentChips::removeButtonRect(int index) const {
    const QRect preview = previewRect(index, width());
    // Overhangs the preview's top right corner by 6 px both ways: for the first chip the button
    // covers x 48 to 66 and y 0 to 18, while the preview ends at x = 60.
    return QRect(preview.right() + 1 + kChipOverhang - kRemove, preview.top() - kChipOverhang, kRemove,
                 kRemove);
}

std::optional<int> ComposerAttachmentChips::removeAt(QPoint point) const {
    for (int i = 0; i < _chips.size(); ++i)
        if (removeButtonRect(i).contains(point))
            return i;
    return std::nullopt;
}

void ComposerAttachmentChips::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ImageStore& images = ImageStore::instance();
    QFont labelFont = appFont(10);
    const QFontMetricsF labels(labelFont);
    for (int i = 0; i < _chips.size(); ++i) {
        const Chip& chip = _chips[i];
        const QRect preview = previewRect(i, width());
        QPainterPath clip;
        clip.addRoundedRect(QRectF(preview), 6, 6);
        painter.save();
        painter.setClipPath(clip);
        std::optional<QImage> picture;
        if (chip.glyph.isEmpty())
            picture = images.image(chipImageRequest(chip.imageUrl, chip.bytes));
        if (picture) {
            // Scaled to cover the square and centred, the excess being clipped: a 200 by 100
            // picture becomes 120 by 60 and loses 30 px on each side.
            const QSizeF covered =
                QSizeF(picture->size()).scaled(QSizeF(preview.size()), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(
                QRectF(QPointF(preview.center()) - QPointF(covered.width() / 2, covered.height() / 2),
                       covered),
                *picture);
        } else {
            // Also the look of a picture that is not available yet; imageReady triggers the
            // repaint that replaces it.
            painter.fillRect(preview, AppColors::cardBackground());
            painter.setPen(AppColors::textSecondary());
            painter.setFont(appFont(24));
            painter.drawText(preview, Qt::AlignCenter,
                             chip.glyph.isEmpty() ? QStringLiteral("\U0001F5BC") : chip.glyph);
        }
        if (chip.uploading) {
            painter.fillRect(preview, QColor(0, 0, 0, 97));
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            const QRectF ring(QPointF(preview.center()) - QPointF(9, 9), QSizeF(18, 18));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated
            // angle turns the three-quarter ring clockwise.
            painter.drawArc(ring, int(-_spin * 16), 270 * 16);
        }
        // Lifts the rounded clip. The label and the overhanging remove button lie partly or wholly
        // outside the preview and would be cut off otherwise.
        painter.restore();
        painter.setFont(labelFont);
        painter.setPen(AppColors::textSecondary());
        const QRectF labelBox(preview.left(), preview.bottom() + 1 + kChipLabelGap, kPreview,
                              kChipLabelHeight);
        painter.drawText(labelBox, Qt::AlignCenter, labels.elidedText(chip.label, Qt::ElideRight, kPreview));
        const QRectF remove = removeButtonRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_hoveredRemove == i ? AppColors::danger() : QColor(20, 20, 24, 230));
        painter.drawEllipse(remove);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = remove.center();
        painter.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
        painter.drawLine(c + QPointF(3.5, -3.5), c + QPointF(-3.5, 3.5));
    }
}

void ComposerAttachmentChips::mouseMoveEvent(QMouseEvent* event) {
    // -1 stands for no button, and the repaint happens only when the hovered button changes, not
    // on every move.
    const int hovered = removeAt(event->position().toPoint()).value_or(-1);
    if (hovered != _hoveredRemove) {
        _hoveredRemove = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ComposerAttachmentChips::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<int> index = removeAt(event->position().toPoint()))
        emit removeRequested(*index);
}

void ComposerAttachmentChips::leaveEvent(QEvent*) {
    _hoveredRemove = -1;
    update();
}

bool ComposerAttachmentChips::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (removeAt(help->pos()))
            QToolTip::showText(help->globalPos(), l10n::tr(QStringLiteral("remove")), this);
        else
            QToolTip::hideText();
        return true;
    }
    // A new width can change the number of chips per row, so the fixed height is recomputed.
    // Height depends on width alone, so the resize this may cause settles at once.
    if (event->type() == QEvent::Resize && !_chips.isEmpty())
        setFixedHeight(heightForWidth(width()));
    return QWidget::event(event);
}

} // namespace belmiq

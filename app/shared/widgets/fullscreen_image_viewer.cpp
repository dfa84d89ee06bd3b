/*
 * Covers a window with one picture to zoom, drag, copy or save. picture() and failed() ask the
 * ImageStore on each call, and its signals only cause a repaint, so the viewer keeps no picture of
 * its own. `_transform` is applied on top of fittedRect(), both for painting and for telling
 * whether a click fell beside the picture. Where bytes were given, copying and saving use them
 * instead of the url. The constructor also shows the viewer, and closing deletes it.
 */
#include "shared/widgets/fullscreen_image_viewer.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/media_glyphs.h"
#include "shared/widgets/zoom_transform.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kViewerButton = 40;
constexpr int kViewerButtonGap = 8;
constexpr int kViewerEdge = 16;

ImageRequest viewerRequest(const QString& url, const QByteArray& bytes) {
    ImageRequest request;
    request.url = url;
    request.bytes = bytes;
    // Pictures given as bytes get a key from their hash and length, so that the same bytes lead to
    // the same key on every call.
    if (!bytes.isEmpty())
        request.cacheKey = QStringLiteral("viewer:%1:%2").arg(qHash(bytes)).arg(bytes.size());
    // Big enough for a 4K screen at 2.5x without holding a camera's full frame.
    request.decodeBound = QSize(4096, 4096);
    request.animate = true;
    return request;
}

QToolButton* viewerButton(const QString& name, const QString& tip, MediaGlyph glyph, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kViewerButton, kViewerButton);
    button->setIconSize(QSize(20, 20));
    button->setIcon(paintedIcon(20, [glyph](QPainter& painter, const QRectF& box) {
        paintMediaGlyph(painter, glyph, box, Qt::white);
    }));
    // The radius is half the side, 20 of 40, which makes the button a circle.
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(0,0,0,150); border: none; border-radius: %1px; }"
                       "QToolButton:hover { background: rgba(40,40,48,220); }"
                       "QToolButton:pressed { background: rgba(70,70,80,230); }")
            .arg(kViewerButton / 2));
    return button;
}

} // namespace

// The parent is the whole window around `context`, so the viewer covers more than the widget it
// was opened from. With no context it becomes a window of its own, and no parent resizes it.
FullscreenImageViewer::FullscreenImageViewer(QWidget* context, QString url, QByteArray bytes, QString name)
    : QWidget(context ? context->window() : nullptr)
    , _url(std::move(url))
    , _bytes(std::move(bytes))
    , _name(std::move(name))
    , _copy(viewerButton(QStringLiteral("viewer_copy"), l10n::tr(QStringLiteral("copy_image")),
                         MediaGlyph::copy, this))
    , _download(viewerButton(QStringLiteral("viewer_download"), l10n::tr(QStringLiteral("download_image")),
                             MediaGlyph::download, this))
    , _close(viewerButton(QStringLiteral("viewer_close"), l10n::tr(QStringLiteral("close")),
                          MediaGlyph::close, this)) {
    setObjectName(QStringLiteral("fullscreen_image_viewer"));
    // Callers must not hold on to a plain pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(_copy, &QToolButton::clicked, this, &FullscreenImageViewer::copy);
    connect(_download, &QToolButton::clicked, this, &FullscreenImageViewer::download);
    connect(_close, &QToolButton::clicked, this, &QWidget::close);
    ImageStore& images = ImageStore::instance();
    // Worked out once, as neither the url nor the bytes change later. The store's signals carry an
    // entry key, and those for other pictures are ignored.
    const QString key = viewerRequest(_url, _bytes).entryKey();
    const auto arrived = [this, key](const QString& entry) {
        if (entry == key)
            update();
    };
    connect(&images, &ImageStore::imageReady, this, arrived);
    connect(&images, &ImageStore::imageFailed, this, arrived);
    if (QWidget* window = parentWidget()) {
        // A child does not follow its parent's size by itself, so the window's resize events are
        // watched.
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    placeButtons();
    show();
    // Raised above the window's other children, then focused so that Escape arrives here.
    raise();
    setFocus();
}

bool FullscreenImageViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Comes after setGeometry(), because the buttons are placed from the new width.
        placeButtons();
    }
    // The event is only observed, not consumed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void FullscreenImageViewer::placeButtons() {
    // Runs from right to left: at a width of 1280 the close button is at 1224, download at 1176
    // and copy at 1128.
    int x = width() - kViewerEdge - kViewerButton;
    for (QToolButton* button : {_close, _download, _copy}) {
        button->move(x, kViewerEdge);
        x -= kViewerButton + kViewerButtonGap;
    }
}

std::optional<QImage> FullscreenImageViewer::picture() const {
    return ImageStore::instance().image(viewerRequest(_url, _bytes));
}

bool FullscreenImageViewer::failed() const {
    return ImageStore::instance().state(viewerRequest(_url, _bytes)) == ImageState::failed;
}

QRectF FullscreenImageViewer::fittedRect() const {
    const std::optional<QImage> image = picture();
    // With no picture the rectangle is empty, and mouseReleaseEvent() relies on that.
    if (!image)
        return {};
    // A picture larger than the window is fitted inside it; a smaller one keeps its own size
    // (zooming enlarges it), as blown up its pixels would only show as blocks.
    const QSizeF natural = QSizeF(image->size()) / image->devicePixelRatio();
    // In a viewer of 1200 by 900 a picture of 3000 by 2000 becomes 1200 by 800 at (0, 50), while
    // one of 400 by 300 keeps its size and sits at (400, 300).
    const QSizeF fitted = natural.width() <= width() && natural.height() <= height()
                              ? natural
                              : natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void FullscreenImageViewer::setTransformation(const QTransform& transform) {
    _transform = transform;
    update();
}

void FullscreenImageViewer::toggleZoom() {
    // The margin above 1 lets a barely enlarged picture still zoom in. Going back restores the
    // identity, which drops any panning as well.
    setTransformation(largestScaleOf(_transform) > 1.1
                          ? QTransform()
                          : QTransform::fromScale(kDoubleClickScale, kDoubleClickScale));
}

void FullscreenImageViewer::copy() {
    // Copying by url can finish after the viewer was closed, and then no notice is shown.
    const QPointer<FullscreenImageViewer> self(this);
    const auto report = [self](bool copied) {
        if (self)
            showTransientNotice(
                TransientNotice{l10n::tr(copied ? QStringLiteral("image_copied")
                                                : QStringLiteral("clipboard_permission_denied")),
                                1000,
                                {},
                                {}});
    };
    if (!_bytes.isEmpty()) {
        // Bytes at hand are copied at once, so the result is reported without a coroutine.
        report(copyImageBytes(_bytes));
        return;
    }
    spawn<bool>(copyImageToClipboard(_url), this, QStringLiteral("copying an image"), report);
}

void FullscreenImageViewer::download() {
    // The save dialog reports its own outcome.
    if (!_bytes.isEmpty())
        spawn<bool>(saveBytes(_bytes, _name), this, QStringLiteral("saving an image"), [](bool) {});
    else
        spawn<bool>(downloadUrl(_url), this, QStringLiteral("downloading an image"), [](bool) {});
}

void FullscreenImageViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0, 0, 0, 222));
    if (const std::optional<QImage> image = picture()) {
        painter.save();
        // The true combines the transform with the one the painter already has instead of
        // replacing it.
        painter.setTransform(_transform, true);
        painter.drawImage(fittedRect(), *image);
        painter.restore();
        return;
    }
    // A box of 100 in the middle: an inset of 26 leaves 48 for the failure glyph, one of 20 leaves
    // 60 for the ring.
    const QRectF centre(QPointF(width() / 2.0 - 50, height() / 2.0 - 50), QSizeF(100, 100));
    if (failed()) {
        paintMediaGlyph(painter, MediaGlyph::brokenImage, centre.adjusted(26, 26, -26, -26),
                        AppColors::danger());
        return;
    }
    painter.setPen(QPen(AppColors::primary(), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(centre.adjusted(20, 20, -20, -20), 90 * 16, 270 * 16);
}

void FullscreenImageViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FullscreenImageViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    _pressed = true;
    _dragged = false;
    _pressAt = event->position();
}

void FullscreenImageViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed)
        return;
    const QPointF delta = event->position() - _pressAt;
    // Movement under 4 still counts as a click: from (100, 100) to (102, 101) is 3, to (103, 102)
    // is 5 and starts a drag. `_pressAt` stays put until then, so slow movement adds up.
    if (!_dragged && delta.manhattanLength() < 4)
        return;
    _dragged = true;
    // From here on each delta is the step since the last event, which is what is added to the
    // transform.
    _pressAt = event->position();
    setTransformation(pannedBy(_transform, delta));
}

void FullscreenImageViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    _pressed = false;
    // Letting go after a drag must not close the viewer, even beside the picture.
    if (_dragged)
        return;
    // A click beside the picture closes the viewer.
    const QRectF shown = _transform.mapRect(fittedRect());
    // The picture's rectangle is compared as zoomed and panned. While nothing is loaded, or after
    // a failure, it is empty and a click anywhere closes.
    if (!shown.contains(event->position()))
        close();
}

// Qt sends the second press here and not to mousePressEvent(), so `_pressed` stays false and the
// release that follows is ignored.
void FullscreenImageViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        toggleZoom();
}

void FullscreenImageViewer::wheelEvent(QWheelEvent* event) {
    // One notch of a common wheel is 120, thus one step; finer devices give fractions. Two steps
    // up enlarge by 1.15 * 1.15 = 1.3225, and one step down divides by 1.15.
    const double steps = event->angleDelta().y() / 120.0;
    // Purely sideways scrolling has no vertical part and changes nothing.
    if (steps == 0)
        return;
    // The limits apply to the resulting scale and not to the step, so a fast spin stops exactly at
    // the end of the range.
    const double wanted =
        std::clamp(largestScaleOf(_transform) * std::pow(1.15, steps), kMinScale, kMaxScale);
    // Zooms about the pointer.
    setTransformation(zoomedAbout(_transform, event->position(), wanted));
}

// The result need not be kept: the viewer is already showing and deletes itself when closed.
FullscreenImageViewer* openFullscreenImage(QWidget* context, const QString& url) {
    return new FullscreenImageViewer(context, url, {}, QStringLiteral("image"));
}

FullscreenImageViewer* openFullscreenImageBytes(QWidget* context, const QByteArray& bytes,
                                                const QString& name) {
    return new FullscreenImageViewer(context, QString(), bytes, name);
}

} // namespace belmiq

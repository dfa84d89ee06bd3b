/*
 * Shows one picture from the shared image store. The widget starts hidden, listens for the store's
 * signals about its own entry, and take() copies the image and shows the widget once there is one.
 * Size hint and painting both depend on that copy, so a null image means no room and no drawing.
 */
#include "shared/widgets/remote_picture.h"

#include "shared/widgets/cached_image.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

ImageRequest requestFor(const QString& url, QSize box) {
    // Decoded at twice the box for sharp high-DPI drawing.
    ImageRequest request;
    request.url = url;
    request.decodeBound = box * 2;
    return request;
}

} // namespace

RemotePicture::RemotePicture(QString url, QSize box, Fit fit, int cornerRadius, QWidget* parent)
    : QWidget(parent)
    , _url(std::move(url))
    , _box(box)
    , _fit(fit)
    , _radius(cornerRadius) {
    setObjectName(QStringLiteral("remote_picture"));
    hide();
    ImageStore& store = ImageStore::instance();
    // The store's signals concern all entries; comparing keys picks out this picture's own.
    const QString key = requestFor(_url, _box).entryKey();
    connect(&store, &ImageStore::imageReady, this, [this, key](const QString& entry) {
        if (entry == key)
            take();
    });
    connect(&store, &ImageStore::imageFailed, this, [this, key](const QString& entry) {
        if (entry == key)
            _failed = true;
    });
    // Asked after connecting, so a picture that is already in the store shows without waiting for
    // a signal.
    take();
}

void RemotePicture::take() {
    ImageStore& store = ImageStore::instance();
    const ImageRequest request = requestFor(_url, _box);
    if (const std::optional<QImage> image = store.image(request)) {
        _image = *image;
        // The size hint has just changed from zero, so the layout must ask for it again.
        updateGeometry();
        show();
        update();
    } else if (store.state(request) == ImageState::failed) {
        _failed = true;
    }
}

QSize RemotePicture::sizeHint() const {
    if (_image.isNull())
        return {0, 0};
    if (_fit != Fit::within)
        return _box;
    // In a 200x100 box a 400x400 image becomes 100x100, while an 80x50 one keeps its size.
    const QSize natural = _image.size();
    return natural.width() <= _box.width() && natural.height() <= _box.height()
               ? natural
               : natural.scaled(_box, Qt::KeepAspectRatio);
}

void RemotePicture::paintEvent(QPaintEvent*) {
    if (_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(QPointF(0, 0), QSizeF(std::min(width(), sizeHint().width()), std::min(height(), sizeHint().height())));
    QPainterPath clip;
    if (_fit == Fit::circle)
        clip.addEllipse(target);
    else
        clip.addRoundedRect(target, _radius, _radius);
    painter.setClipPath(clip);
    if (_fit == Fit::within) {
        painter.drawImage(target, _image);
        return;
    }
    // Cropped to fill: the middle of the picture at the target's aspect.
    const QSizeF source = QSizeF(target.size()).scaled(_image.size(), Qt::KeepAspectRatio);
    // For a 400x200 image and a 100x100 target the source is 200x200, taken from x = 100, y = 0.
    const QRectF from(QPointF((_image.width() - source.width()) / 2, (_image.height() - source.height()) / 2), source);
    painter.drawImage(target, _image, from);
}

} // namespace belmiq

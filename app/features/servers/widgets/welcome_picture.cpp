/*
 * Draws one image from the shared ImageStore, fitted or cropped, with an optional name on top.
 * request() describes the image, and its key decides which store signals concern this widget.
 * pictureRect() gives the geometry used both for painting and by the editor to convert pointer
 * positions, so the two agree.
 */
#include "features/servers/widgets/welcome_picture.h"

#include "core/constants/app_colors.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/welcome_name_on_image.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

WelcomePicture::WelcomePicture(QString url, QSize size, bool cover, int inset, QWidget* parent)
    : QWidget(parent)
    , _url(std::move(url))
    , _size(size)
    , _cover(cover)
    , _inset(inset) {
    setFixedSize(size);
    // The store announces every image to all its listeners, so other keys are ignored. A failure
    // takes the same path, because the broken mark has to be painted then.
    auto repaintMine = [this](const QString& key) {
        if (key == request().entryKey()) {
            update();
            emit pictureChanged();
        }
    };
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, repaintMine);
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, repaintMine);
}

// Lookups, state checks and signal matching all build their request here; a differing one could
// miss the entry.
ImageRequest WelcomePicture::request() const {
    ImageRequest wanted;
    wanted.url = _url;
    // Decoded for the largest place it is shown, the overlay editor's preview.
    wanted.decodeBound = QSize(840, 680);
    return wanted;
}

void WelcomePicture::setOverlay(std::optional<WelcomeOverlay> overlay, QString name,
                                std::optional<QColor> frameColour) {
    _overlay = std::move(overlay);
    _name = std::move(name);
    _frameColour = frameColour;
    // Does not emit pictureChanged: the editor answers that signal by calling setOverlay() again,
    // which would never end.
    update();
}

std::optional<QImage> WelcomePicture::picture() const {
    return ImageStore::instance().image(request());
}

bool WelcomePicture::failed() const {
    return ImageStore::instance().state(request()) == ImageState::failed;
}

QRectF WelcomePicture::pictureRect() const {
    const std::optional<QImage> image = picture();
    if (!image || image->isNull())
        return {};
    const QRectF room = QRectF(rect()).adjusted(_inset, _inset, -_inset, -_inset);
    // In a widget of 448 by 368 with inset 14, a 1000 by 500 image fits as 420 by 210, and
    // centring puts it at (14, 79).
    const QSizeF drawn =
        QSizeF(image->size())
            .scaled(room.size(), _cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(room.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
}

void WelcomePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::optional<QImage> image = picture();
    if (!image || image->isNull()) {
        const QRectF room = QRectF(rect()).adjusted(_inset, _inset, -_inset, -_inset);
        painter.fillRect(room, AppColors::inputFill());
        if (failed())
            paintBrokenPicture(painter, room, AppColors::textTertiary());
        return;
    }
    // With cover this can reach past the widget: a 1000 by 500 image in 100 by 100 is drawn 200
    // wide from x = -50. The name is placed relative to that whole rectangle, not the visible
    // part.
    const QRectF drawn = pictureRect();
    if (_cover)
        painter.setClipRect(rect());
    painter.drawImage(drawn, *image);
    if (_overlay)
        paintWelcomeNameOnImage(painter, drawn, _name, *_overlay, _frameColour);
}

void paintBrokenPicture(QPainter& painter, const QRectF& box, const QColor& color) {
    // A large box gets a mark 28 wide and 22.4 high with a pen of 2; in small boxes the mark
    // shrinks, but the pen stays at least 1.5.
    const double side = std::min({box.width(), box.height(), 28.0});
    const QRectF mark(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side * 0.8));
    painter.save();
    painter.setPen(QPen(color, std::max(1.5, side / 14)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(mark, side / 10, side / 10);
    QPainterPath hills;
    hills.moveTo(mark.left(), mark.bottom() - side * 0.2);
    hills.lineTo(mark.left() + side * 0.35, mark.top() + side * 0.4);
    hills.lineTo(mark.left() + side * 0.55, mark.top() + side * 0.55);
    hills.lineTo(mark.right(), mark.top() + side * 0.3);
    painter.drawPath(hills);
    painter.drawLine(QPointF(mark.left() + side * 0.7, mark.top()),
                     QPointF(mark.left() + side * 0.6, mark.bottom()));
    painter.restore();
}

} // namespace belmiq

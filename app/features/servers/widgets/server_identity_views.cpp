/*
 * Draws a server's banner and round icon and places the two together in a header. Both views paint
 * their own fallback, a gradient or a letter, and lay a RemotePicture child over it when they are
 * given a URL. Each keeps the last URL, so setting the same one again does not rebuild the
 * picture, and each has a BusyRing child that setBusy shows or hides. ServerIdentityHeader knows
 * nothing of their content and positions any two widgets from the sizes it was given.
 */
#include "features/servers/widgets/server_identity_views.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/remote_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

// The picture gets this same box whatever the banner's current width; its geometry on screen is
// set apart from it.
constexpr QSize kServerBannerPictureBox(960, 320);

} // namespace

QString serverInitial(const QString& name) {
    return name.isEmpty() ? QStringLiteral("S") : name.left(1).toUpper();
}

ServerBannerView::ServerBannerView(int height, int cornerRadius, QColor from, QColor to, QWidget* parent)
    : QWidget(parent)
    , _radius(cornerRadius)
    , _from(std::move(from))
    , _to(std::move(to)) {
    setObjectName(QStringLiteral("server_banner"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _busy = new BusyRing(28, 3, this);
    _busy->setArcColor(Qt::white);
    _busy->hide();
}

void ServerBannerView::setBanner(const std::optional<QString>& url) {
    // No URL and an empty URL count as the same: no picture.
    const QString wanted = url.value_or(QString());
    if (wanted == _url)
        return;
    _url = wanted;
    // Deleting the child also clears the QPointer, so without a new URL _picture reads as null and
    // the gradient shows again.
    delete _picture;
    if (!_url.isEmpty()) {
        _picture = new RemotePicture(_url, kServerBannerPictureBox, RemotePicture::Fit::cover, _radius, this);
        _picture->setGeometry(rect());
        // A new child is stacked above its older siblings, so the ring has to be lifted back over
        // the picture.
        _busy->raise();
    }
    update();
}

// Tells whether a picture widget exists, which does not mean that its image has arrived.
bool ServerBannerView::showsPicture() const {
    return _picture != nullptr;
}

void ServerBannerView::setBusy(bool busy) {
    _busy->setVisible(busy);
}

void ServerBannerView::resizeEvent(QResizeEvent*) {
    if (_picture)
        _picture->setGeometry(rect());
    // No layout manages the children, so the ring is centred again on each resize.
    _busy->move((width() - _busy->width()) / 2, (height() - _busy->height()) / 2);
}

void ServerBannerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, _from);
    gradient.setColorAt(1, _to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
}

ServerIconView::ServerIconView(int radius, int ring, int letterSize, QWidget* parent)
    : QAbstractButton(parent)
    , _radius(radius)
    , _ring(ring)
    , _letterSize(letterSize) {
    setObjectName(QStringLiteral("server_icon"));
    setFixedSize(sizeHint());
    _busy = new BusyRing(radius, 2, this);
    _busy->move((width() - _busy->width()) / 2, (height() - _busy->height()) / 2);
    _busy->hide();
}

QSize ServerIconView::sizeHint() const {
    // The ring counts on both sides: radius 40 with ring 4 gives a side of 88. The constructor
    // fixes the widget to this size, so both fields must be set before it runs.
    const int side = 2 * (_radius + _ring);
    return {side, side};
}

void ServerIconView::setIcon(const QString& name, const std::optional<QString>& url) {
    // The letter is updated even when the URL is unchanged, so a rename shows without reloading
    // the picture.
    _letter = serverInitial(name);
    const QString wanted = url.value_or(QString());
    if (wanted != _url) {
        _url = wanted;
        delete _picture;
        if (!_url.isEmpty()) {
            const QSize box(2 * _radius, 2 * _radius);
            _picture = new RemotePicture(_url, box, RemotePicture::Fit::circle, 0, this);
            // The offset by the ring width keeps the picture off the background ring painted
            // around it.
            _picture->setGeometry(QRect(QPoint(_ring, _ring), box));
            _busy->raise();
        }
    }
    update();
}

void ServerIconView::setBusy(bool busy) {
    _busy->setVisible(busy);
    // The picture gives way to the ring while busy, and afterwards comes back only if it is ready;
    // otherwise the letter shows.
    if (_picture)
        _picture->setVisible(!busy && _picture->isReady());
    update();
}

void ServerIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::background());
    painter.drawEllipse(QRectF(rect()));
    const QRectF inner = QRectF(rect()).adjusted(_ring, _ring, -_ring, -_ring);
    painter.setBrush(AppColors::primary());
    painter.drawEllipse(inner);
    // While a picture is still loading, the letter stays as its placeholder.
    if (_busy->isVisible() || (_picture && _picture->isReady()))
        return;
    QFont font = appFont(_letterSize);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, _letter);
}

ServerIdentityHeader::ServerIdentityHeader(QWidget* banner, QWidget* icon, int bannerHeight, int iconHang,
                                           int iconInset, QWidget* parent)
    : QWidget(parent)
    , _banner(banner)
    , _icon(icon)
    , _bannerHeight(bannerHeight)
    , _iconHang(iconHang)
    , _iconInset(iconInset) {
    // Both widgets become children of the header, which from then on deletes them along with
    // itself.
    _banner->setParent(this);
    _icon->setParent(this);
    // The icon overlaps the banner's lower edge, so it must be stacked on top.
    _icon->raise();
    setFixedHeight(bannerHeight + iconHang);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ServerIdentityHeader::resizeEvent(QResizeEvent*) {
    _banner->setGeometry(0, 0, width(), _bannerHeight);
    // Takes the larger of the hint and the minimum for each dimension, so a widget with a fixed
    // size but no useful hint still gets its room.
    const QSize icon = _icon->sizeHint().expandedTo(_icon->minimumSize());
    const int x = layoutDirection() == Qt::RightToLeft ? width() - _iconInset - icon.width() : _iconInset;
    // The icon's bottom meets the header's bottom: with banner 120, hang 30 and icon 88, it spans
    // y 62 to 150.
    _icon->setGeometry(QRect(QPoint(x, _bannerHeight + _iconHang - icon.height()), icon));
}

} // namespace belmiq

/*
 * Shows encrypted attachments once the cache has delivered their plain bytes. The gate waits for a
 * click and passes through its stages, turning the bytes into a media source; the attachment
 * starts at construction and hands the bytes over directly. Both run a coroutine that may outlive
 * its widget, so each checks a QPointer after the wait before it touches a member. The builder's
 * widget then fills the host through fillWith(), and from there the host paints nothing itself.
 */
#include "shared/widgets/encrypted_media_gate.h"

#include "core/constants/app_colors.h"
#include "core/crypto/attachment_cache.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/text/attachment_kind.h"
#include "shared/widgets/media_glyphs.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kGateHeight = 60;

void paintPanel(QPainter& painter, const QRectF& box) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::panelBackground());
    painter.drawRoundedRect(box, 8, 8);
}

void paintSpinner(QPainter& painter, const QRectF& box) {
    painter.setPen(QPen(AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock: this one
    // starts at the top and sweeps 270 degrees, leaving the upper right quarter open.
    painter.drawArc(box, 90 * 16, 270 * 16);
}

// Shows `child` filling `host`, in place of what the host painted.
void fillWith(QWidget* host, QWidget* child) {
    // A widget takes one layout at a time, so a host that is filled again must drop the old one
    // first, as setReference() does.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // A child added to a host that is already visible stays hidden until it is shown.
    child->show();
}

} // namespace

QString mediaSizeText(qint64 size) {
    static const char* units[] = {"B", "KB", "MB", "GB"};
    double value = double(size);
    int unit = 0;
    // 1536 becomes 1.5 with unit 1, "1.5 KB". The unit stops at GB, so 2048 GB stays "2048.0 GB".
    // Rounding comes after the unit is chosen, so 1048575 bytes read "1024.0 KB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return (unit == 0 ? QString::number(size) : QString::number(value, 'f', 1)) + u' ' +
           QLatin1String(units[unit]);
}

QString encryptedMediaSubtitle(qint64 size) {
    const QString tap = l10n::tr(QStringLiteral("e2ee_media_tap_to_play"));
    return size < 1 ? tap : tap + QStringLiteral(" \u00B7 ") + mediaSizeText(size);
}

EncryptedMediaGate::EncryptedMediaGate(AttachmentRef reference, QString url, Builder builder, int maxWidth,
                                       AttachmentCache& cache, QWidget* parent)
    : QWidget(parent)
    , _reference(std::move(reference))
    , _url(std::move(url))
    , _builder(std::move(builder))
    , _maxWidth(maxWidth)
    , _cache(cache) {
    setObjectName(QStringLiteral("encrypted_media_gate"));
    setCursor(Qt::PointingHandCursor);
    setMaximumWidth(maxWidth);
}

EncryptedMediaGate::~EncryptedMediaGate() {
    // The decrypted file lives only as long as its view.
    delete _shown.data();
    // The view is already gone here. Left to QWidget's destructor, it would be deleted after this
    // body and so outlive the file it plays from.
    if (_source)
        disposeMediaSource(*_source);
}

bool EncryptedMediaGate::isAudio() const {
    return attachmentKindFor(_reference.m, _url) == AttachmentKind::audio;
}

QString EncryptedMediaGate::title() const {
    if (!_reference.n.isEmpty())
        return _reference.n;
    return l10n::tr(isAudio() ? QStringLiteral("e2ee_media_audio") : QStringLiteral("e2ee_media_video"));
}

QString EncryptedMediaGate::subtitle() const {
    // Idle and ready share the default text; the ready one is painted only when the builder gave
    // no widget.
    switch (_stage) {
    case Stage::failed:
        return l10n::tr(QStringLiteral("e2ee_file_failed"));
    case Stage::loading:
        return l10n::tr(QStringLiteral("e2ee_file_decrypting"));
    default:
        return encryptedMediaSubtitle(_reference.s);
    }
}

QSize EncryptedMediaGate::sizeHint() const {
    return _shown ? _shown->sizeHint() : QSize(std::min(_maxWidth, 320), kGateHeight);
}

void EncryptedMediaGate::load() {
    // A failed gate passes this test, so another click tries again.
    if (_stage != Stage::idle && _stage != Stage::failed)
        return;
    // Set before the coroutine starts, so that a second click during the wait returns above.
    _stage = Stage::loading;
    update();
    spawn(decrypt(), this, QStringLiteral("decrypting media"));
}

QCoro::Task<> EncryptedMediaGate::decrypt() {
    // The gate can be destroyed during the wait, so what the load needs is copied into the
    // coroutine's frame and `self` tells afterwards whether the members still exist.
    QPointer<EncryptedMediaGate> self(this);
    AttachmentCache* cache = &_cache;
    const AttachmentRef reference = _reference;
    const QString url = _url;
    std::optional<MediaSource> made;
    try {
        QCoro::Task<QByteArray> loading = cache->load(reference, url);
        const QByteArray bytes = co_await std::move(loading);
        // An exception from the load or from this call leaves `made` empty, which is the sign of
        // failure below.
        made = createMediaSource(bytes, reference.m);
    } catch (const std::exception&) {
        // The reason stays with the cache; the card only says that it failed.
    }
    if (!self) {
        // Gone while it decrypted: what was just written goes too.
        if (made)
            disposeMediaSource(*made);
        co_return;
    }
    if (!made) {
        _stage = Stage::failed;
        update();
        co_return;
    }
    // Stored before the builder runs, so the destructor disposes of the source even when no view
    // comes of it.
    _source = made;
    _stage = Stage::ready;
    // A ready gate ignores clicks, so the hand cursor goes.
    setCursor(Qt::ArrowCursor);
    // Without a builder, or when it returns null, `_shown` stays null and the card goes on being
    // painted.
    if (_builder)
        if (QWidget* shown = _builder(*_source, this)) {
            _shown = shown;
            fillWith(this, shown);
        }
    updateGeometry();
    update();
}

void EncryptedMediaGate::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the card before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        load();
}

void EncryptedMediaGate::paintEvent(QPaintEvent*) {
    if (_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the antialiased edge inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintPanel(painter, card);
    // A square of 40 centred vertically: in a gate 60 high it runs from y 10 to 50.
    const QRectF lead(card.left() + 10, card.center().y() - 20, 40, 40);
    if (_stage == Stage::loading) {
        paintSpinner(painter, QRectF(lead.center() - QPointF(10, 10), QSizeF(20, 20)));
    } else {
        QColor box = AppColors::primary();
        box.setAlphaF(0.16f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(box);
        painter.drawRoundedRect(lead, 8, 8);
        const MediaGlyph glyph = _stage == Stage::failed ? MediaGlyph::lock : MediaGlyph::play;
        paintMediaGlyph(painter, glyph, QRectF(lead.center() - QPointF(12, 12), QSizeF(24, 24)),
                        AppColors::primary());
        // Only video gets the ring around its play glyph, and a failed gate shows the lock without
        // one.
        if (!isAudio() && _stage != Stage::failed) {
            painter.setPen(QPen(AppColors::primary(), 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(lead.center() - QPointF(13, 13), QSizeF(26, 26)));
        }
    }
    const double textLeft = lead.right() + 10;
    // In a gate 320 wide the text starts at 60.5 and has 249 left before the right margin of 10.
    const double textWidth = card.right() - 10 - textLeft;
    QFont titleFont = appFont(13);
    titleFont.setWeight(QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(AppColors::onSurface());
    painter.drawText(QRectF(textLeft, card.top() + 10, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title(), Qt::ElideRight, textWidth));
    painter.setFont(appFont(10));
    painter.setPen(AppColors::textTertiary());
    painter.drawText(QRectF(textLeft, card.top() + 32, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitle());
}

DecryptedAttachment::DecryptedAttachment(AttachmentRef reference, QString url, Builder builder,
                                         std::optional<int> width, std::optional<int> height,
                                         AttachmentCache& cache, QWidget* parent)
    : QWidget(parent)
    , _reference(std::move(reference))
    , _url(std::move(url))
    , _builder(std::move(builder))
    , _width(width)
    , _height(height)
    , _cache(cache) {
    setObjectName(QStringLiteral("decrypted_attachment"));
    spawn(resolve(_generation), this, QStringLiteral("decrypting an attachment"));
}

void DecryptedAttachment::setReference(AttachmentRef reference, QString url) {
    // Compared before the move below overwrites the old reference.
    const bool same = reference.k == _reference.k && reference.fk == _reference.fk;
    _reference = std::move(reference);
    _url = std::move(url);
    if (same)
        return;
    _bytes.reset();
    _failed = false;
    // The view and the layout both go, so that fillWith() can install a new layout for the next
    // view. Either may be null, and deleting null does nothing.
    delete _shown.data();
    delete layout();
    update();
    // Raising the generation first makes a running resolve() stale: one started with 0 finds 1
    // when its load returns and drops its bytes.
    spawn(resolve(++_generation), this, QStringLiteral("decrypting an attachment"));
}

QSize DecryptedAttachment::sizeHint() const {
    if (_shown)
        return _shown->sizeHint();
    // The given size holds the place until the view exists; 320 by 120 stands in for what was not
    // given.
    return QSize(_width.value_or(320), _height.value_or(120));
}

QCoro::Task<> DecryptedAttachment::resolve(quint64 generation) {
    QPointer<DecryptedAttachment> self(this);
    AttachmentCache* cache = &_cache;
    std::optional<QByteArray> bytes;
    try {
        QCoro::Task<QByteArray> loading = cache->load(_reference, _url);
        bytes = co_await std::move(loading);
    } catch (const std::exception&) {
    }
    // `self` is tested first, because `_generation` is a member and cannot be read once the widget
    // is gone.
    if (!self || generation != _generation)
        co_return;
    if (!bytes) {
        _failed = true;
        update();
        co_return;
    }
    _bytes = std::move(bytes);
    if (_builder)
        if (QWidget* shown = _builder(*_bytes, this)) {
            _shown = shown;
            fillWith(this, shown);
        }
    updateGeometry();
    update();
}

void DecryptedAttachment::paintEvent(QPaintEvent*) {
    if (_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, QRectF(rect()));
    const QPointF centre = QRectF(rect()).center();
    if (!_failed) {
        paintSpinner(painter, QRectF(centre - QPointF(10, 10), QSizeF(20, 20)));
        return;
    }
    // In a panel 120 high the centre is 60, so the lock spans 30 to 62 and the text below it 70 to
    // 90.
    paintMediaGlyph(painter, MediaGlyph::lock, QRectF(centre - QPointF(16, 30), QSizeF(32, 32)),
                    AppColors::textSecondary());
    painter.setFont(appFont(12));
    painter.setPen(AppColors::textSecondary());
    painter.drawText(QRectF(0, centre.y() + 10, width(), 20), Qt::AlignCenter,
                     l10n::tr(QStringLiteral("e2ee_file_failed")));
}

} // namespace belmiq

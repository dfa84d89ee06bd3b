/*
 * Holds what the wallet pages build on: the scrolled column, icons, round pictures, pack tiles,
 * and the coroutines that send a gift or open a checkout. A page lays its column once with
 * addSparksWalletColumn(), then empties it with takeSparksWalletColumn() before each refill. Both
 * coroutines turn a failed request into text for the user instead of letting it throw.
 */
#include "features/sparks/widgets/sparks_wallet_parts.h"

#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/sparks_service.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "features/sparks/widgets/sparks_pack_tile.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/rebuilt_content.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

// Rethrows the stored exception to learn its type, so `error` must not be null. The general
// std::exception handler has to stay after the specific ones; something that is no std::exception
// gives an empty text.
QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        return refusal.error;
    } catch (const NetworkException& lost) {
        return lost.message;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return {};
}

// Whether the server may have carried out a request whose answer never arrived.
bool outcomeUnknown(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        // A status of 404 is a clear refusal and gives false; 502 gives true, as the work may have
        // been done before the error. Failures that are not an ApiException count as unknown too.
        return refusal.status >= 500;
    } catch (...) {
        return true;
    }
}

} // namespace

QLabel* sparksText(const QString& text, double size, const QColor& colour, QFont::Weight weight) {
    return plainLabel(text, size, colour, weight);
}

// Ownership runs from `page` to the scroll area to `content`, so the two returned pointers are
// valid only as long as the page's scroll area lives.
SparksWalletColumn addSparksWalletColumn(QWidget& page, const QString& scrollName) {
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return {content, column};
}

// The hero leaves without a parent, so the caller owns it and has to lay it into the column again
// or delete it. It must be taken out before the loop, which gives up the widgets still in the
// column.
SparksHero* takeSparksWalletColumn(const SparksWalletColumn& page) {
    SparksHero* hero = page.content->findChild<SparksHero*>();
    if (hero)
        hero->setParent(nullptr);
    // takeAt() hands over the layout item, and deleting that does not delete its widget, hence the
    // two steps. deleteLater() lets a button whose click led to this rebuild finish its signal
    // first.
    while (QLayoutItem* item = page.column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    return hero;
}

void fillSparksWalletPending(QVBoxLayout& column, bool failed, QObject* context, std::function<void()> retry) {
    column.addStretch(1);
    if (failed) {
        auto* again = new QPushButton(l10n::tr(QStringLiteral("sparks_load_failed")));
        again->setObjectName(QStringLiteral("sparks_load_failed"));
        again->setProperty("variant", "text");
        again->setCursor(Qt::PointingHandCursor);
        // Tied to `context`, so the retry cannot run after that object is gone, even if the button
        // is still there.
        QObject::connect(again, &QPushButton::clicked, context, std::move(retry));
        column.addWidget(again, 0, Qt::AlignCenter);
    } else {
        column.addWidget(new BusyRing(28, 3), 0, Qt::AlignCenter);
    }
    column.addStretch(1);
}

SparksIconBox::SparksIconBox(SparksSection::Icon icon, double size, QColor colour, QWidget* parent)
    : QWidget(parent)
    , _icon(icon)
    , _colour(colour) {
    setFixedSize(int(size), int(size));
}

void SparksIconBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSparksIconOf(p, _icon, rect(), _colour);
}

QIcon sparksButtonIcon(SparksSection::Icon icon, const QColor& colour) {
    constexpr int kSide = 48;
    QPixmap glyph(kSide, kSide);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    paintSparksIconOf(p, icon, QRectF(0, 0, kSide, kSide), colour);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(glyph);
}

void paintSparksPicture(QPainter& painter, const QRectF& circle, const std::optional<QImage>& picture,
                        const QString& name, double letterSize, const QColor& letterColour) {
    if (picture) {
        QPainterPath round;
        round.addEllipse(circle);
        // Saved and restored so that the round clip does not cut what the caller paints next. The
        // letter branch below restores nothing: its font and pen stay set on the painter.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(round);
        painter.drawImage(circle, *picture);
        painter.restore();
        return;
    }
    painter.setFont(sparks_paint::weighted(letterSize, QFont::Bold));
    painter.setPen(letterColour);
    painter.drawText(circle, Qt::AlignCenter, sparks_paint::initialOf(name));
}

std::optional<QImage> sparksServerIcon(QPainter& painter, const QString& url, const QRectF& circle) {
    if (url.isEmpty())
        return std::nullopt;
    // Still, as on the rail: a moving community icon shows its first frame here.
    ImageRequest request;
    request.url = url;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Decoded in device pixels and rounded up, so the icon is not stretched: a circle 33 wide at a
    // ratio of 1.25 asks for 42.
    const int side = int(std::ceil(circle.width() * ratio));
    request.decodeBound = QSize(side, side);
    return ImageStore::instance().image(request);
}

void repaintOnPictures(QWidget* view) {
    QObject::connect(&ImageStore::instance(), &ImageStore::imageReady, view, [view] { view->update(); });
}

// The arguments are taken by value because they must last across the await.
QCoro::Task<SparksGiftSender::Outcome> SparksGiftSender::send(QString serverId, qint64 amount) {
    // The pending gift is shared with this coroutine, which may outlive the view that owns it.
    const std::shared_ptr<std::optional<Pending>> pending = _pending;
    // The same gift tried again keeps its request id; another community or amount starts a new
    // one. After 50 with a lost answer, a second 50 goes out under the old id, while 60 gets its
    // own.
    if (!*pending || (*pending)->serverId != serverId || (*pending)->amount != amount)
        *pending = Pending{serverId, amount, newSparksRequestId()};
    // Copied out, since another send() may replace the pending gift during the await.
    const QString requestId = (*pending)->requestId;
    std::exception_ptr failure;
    try {
        co_await SparksPersonal::transfer(serverId, amount, requestId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Answered, so the next gift of the same amount is a new one and needs a new id.
        pending->reset();
        co_return Outcome{true, l10n::tr(QStringLiteral("sparks_given"))};
    }
    // A refusal is an answer as well and ends the pending gift. Only an unknown outcome keeps the
    // id for the next try.
    if (!outcomeUnknown(failure))
        pending->reset();
    if (const std::optional<QString> key = sparksErrorKey(failure))
        co_return Outcome{false, l10n::tr(*key)};
    co_return Outcome{false, l10n::trArgs(QStringLiteral("sparks_give_failed"),
                                          {{QStringLiteral("error"), failureText(failure)}})};
}

SparksPackRow* sparksPackTiles(const QList<SparksPack>& packs, const std::optional<QString>& buying,
                               std::function<void(const QString& key)> buy) {
    auto* tiles = new SparksPackRow;
    for (qsizetype i = 0; i < packs.size(); ++i) {
        const SparksPack& pack = packs[i];
        std::function<void()> onBuy;
        // While a checkout opens, every tile gets an empty function. Otherwise the key is copied
        // into it, as the click comes long after `packs` may have gone.
        if (!buying)
            onBuy = [buy, key = pack.key] { buy(key); };
        // An empty `buying` equals no key, so no tile is marked busy then.
        tiles->addTile(new SparksPackTile(pack, int(i), buying == pack.key, std::move(onBuy)));
    }
    return tiles;
}

QCoro::Task<QString> openCheckoutFrom(QWidget* context, std::function<QCoro::Task<QString>()> checkoutUrl) {
    // Set up before the first await, because `context` may be gone by the time the address
    // arrives; afterwards the pointer is used only if `shown` still holds.
    StillShown shown(context);
    try {
        const QString url = co_await checkoutUrl();
        // This throw and the one below end in the handler at the bottom, which chooses a
        // translated text; their own wording is not what the user reads.
        if (url.isEmpty())
            throw std::runtime_error("the checkout has no address");
        const bool opened = co_await openSparksCheckout(shown ? context : nullptr, url);
        if (!opened)
            throw std::runtime_error("the checkout did not open");
        co_return l10n::tr(QStringLiteral("sparks_checkout_opened"));
    } catch (...) {
        const std::optional<QString> key = sparksErrorKey(std::current_exception());
        co_return l10n::tr(key.value_or(QStringLiteral("sparks_checkout_failed")));
    }
}

} // namespace belmiq

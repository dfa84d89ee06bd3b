/*
 * Draws most of the card in paintEvent and leaves joining and the staff action to child buttons.
 * The server and relation arrive through the constructor, setServer and setRelation, and
 * controlFor reduces them to one state that decides whether the join button shows or
 * paintBottomRow draws a pill in its place. layoutChips computes the chip boxes on resize and on a
 * new server; painting and mouse handling then share them. Its vertical offsets repeat those in
 * paintEvent, so both must change together. Images are requested while painting, with a fallback
 * drawn until a later repaint finds them. Clicks leave through the callbacks in Actions.
 */
#include "features/servers/widgets/discovery_server_card.h"

#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "features/servers/widgets/server_glyphs.h"
#include "features/servers/widgets/zorizezererd_effect.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/server_tint.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVariantAnimation>

namespace belmiq {

namespace {

// Pixel measures for one variant, read by placeControls, layoutChips and paintEvent alike, so that
// buttons, chip boxes and painting agree on where things lie. descriptionLines is an upper bound;
// a short description takes fewer lines.
struct VariantSizes {
    int banner;
    int avatarRadius;
    int sidePadding;
    int nameSize;
    int descriptionLines;
};

// The normal variant breaks out to the return after the switch, so a value comes back on every
// path.
VariantSizes sizesOf(DiscoveryServerCard::Variant variant) {
    switch (variant) {
    case DiscoveryServerCard::Variant::featured:
        return {84, 22, 12, 16, 2};
    case DiscoveryServerCard::Variant::featuredDense:
        return {60, 20, 12, 16, 1};
    case DiscoveryServerCard::Variant::normal:
        break;
    }
    return {52, 18, 10, 14, 2};
}

const QColor kOfficialBlue(0xFF1DA1F2);
const QColor kActivityGreen(0xFF43B581);
const QColor kFullOrange(0xFFF57C00);
const QString kSeparator = QStringLiteral("  \u00B7  ");

// Works on its own copy of the colour, so the shared constants can be passed in without being
// changed.
QColor alpha(QColor color, double a) {
    color.setAlphaF(float(a));
    return color;
}

// Cuts at a grapheme boundary rather than after one QChar, so a letter with a combining accent or
// an emoji made of several code units stays whole as the avatar initial. When the finder reports
// no boundary, one code unit is taken.
QString firstGrapheme(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

// Elides to at most `lines` lines of `width`.
QString elidedLines(const QString& text, const QFontMetricsF& metrics, double width, int lines) {
    // simplified() turns line breaks and runs of spaces into single spaces, so the only newlines
    // in the result are the ones joined in at the end. Callers count or split on them to get the
    // number of lines.
    QStringList out;
    QString rest = text.simplified();
    while (!rest.isEmpty() && out.size() < lines) {
        // The last permitted line takes all the remaining text and elides it. With a limit of one
        // line this happens on the first pass, and no word wrapping takes place.
        if (out.size() == lines - 1) {
            out << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Starts with the whole rest and backs off one word at a time until the piece fits. If
        // "red green blue" has room for nine characters, cut goes from 14 to the space at 9, the
        // line becomes "red green" and "blue" is carried over.
        int cut = int(rest.size());
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > width) {
            // Searching from cut - 1 finds a space before the current cut, so each pass shortens
            // the piece. With no space left the word itself is broken, one character at a time.
            const int space = int(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
            cut = space > 0 ? space : cut - 1;
        }
        // Even when a single character is wider than the line, one is taken. Without this, rest
        // would never shrink and the same empty piece would be added until the line limit.
        if (cut <= 0)
            cut = 1;
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Stores the data, builds the child buttons and then syncs the charge animation. The chips are not
// laid out here, because the card has no final size yet; resizeEvent does that.
DiscoveryServerCard::DiscoveryServerCard(Server server, Relation relation, Actions actions, Variant variant,
                                         QWidget* parent)
    : QWidget(parent)
    , _server(std::move(server))
    , _relation(relation)
    , _actions(std::move(actions))
    , _variant(variant) {
    // Reads the member, since the parameter of the same purpose has already been moved from.
    setObjectName(QStringLiteral("discovery_card_") + _server.id);
    setAttribute(Qt::WA_Hover);
    // Without tracking, move events would arrive only while a button is held, and mouseMoveEvent
    // could not change the cursor over a chip.
    setMouseTracking(true);

    _join = new QPushButton(l10n::tr(QStringLiteral("join")), this);
    _join->setObjectName(QStringLiteral("discovery_join_button"));
    _join->setCursor(Qt::PointingHandCursor);
    // Created without a parent: adding it to the layout installed on the button makes it the
    // button's child. refreshControls relies on that when it looks the ring up with findChild.
    auto* busy = new BusyRing(14, 2);
    busy->setObjectName(QStringLiteral("discovery_join_busy"));
    busy->setArcColor(Qt::white);
    auto* busyLayout = new QHBoxLayout(_join);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    // The relation is read at click time, so a join that began after this connection was made
    // still blocks a second one.
    connect(_join, &QPushButton::clicked, this, [this] {
        if (!_relation.joining && _actions.join)
            _actions.join();
    });
    // The button exists only when the callback does, which is why the click handler calls it
    // without a check. Code that uses _staff has to test it for null.
    if (_actions.staffListing) {
        _staff = new QToolButton(this);
        _staff->setObjectName(QStringLiteral("staff_listing_button"));
        _staff->setFixedSize(30, 30);
        _staff->setIconSize(QSize(16, 16));
        _staff->setCursor(Qt::PointingHandCursor);
        _staff->setStyleSheet(QStringLiteral(
            "QToolButton { background: rgba(0,0,0,115); border: none; border-radius: 15px; }"));
        connect(_staff, &QToolButton::clicked, this, [this] { _actions.staffListing(); });
    }
    syncCharge();
    followPalette(this, [this] { refreshControls(); });
}

DiscoveryServerCard::~DiscoveryServerCard() = default;

// Takes over new server data and brings all that derives from it up to date: the animation, the
// buttons and the chip boxes. The chips must be laid out again here because no resize need follow
// a change of tags or description.
void DiscoveryServerCard::setServer(const Server& server) {
    // Compared before the assignment below, which overwrites the old value.
    const bool chargeChanged = server.supercharged != _server.supercharged;
    _server = server;
    if (chargeChanged)
        syncCharge();
    refreshControls();
    layoutChips();
    update();
}

// An equal relation returns early and costs no restyling or repaint. Chips depend on the server
// alone, so they are not laid out again.
void DiscoveryServerCard::setRelation(const Relation& relation) {
    if (relation == _relation)
        return;
    _relation = relation;
    refreshControls();
    update();
}

// Runs from 0 to 1 over one animation period, and is 0 for a card without a charge.
double DiscoveryServerCard::chargeValue() const {
    return _charge ? _charge->currentValue().toDouble() : 0;
}

// The order of the tests is the precedence: a ban outranks membership, membership outranks a full
// server, and a full server outranks a join in progress. Someone who has already joined a full
// server therefore still sees the joined state.
DiscoveryServerCard::Control DiscoveryServerCard::controlFor(const Server& server, const Relation& relation) {
    if (relation.banned)
        return Control::banned;
    if (relation.joined)
        return Control::joined;
    // A missing or zero cap means no limit. With a cap of 100, 99 members leave the server
    // joinable and 100 make it full; relation.full gives the same result whatever the counts say.
    const qint64 cap = server.joinMemberCap.value_or(0);
    if (relation.full || (cap > 0 && server.memberCount >= cap))
        return Control::full;
    return relation.joining ? Control::joining : Control::join;
}

QString DiscoveryServerCard::resolveUrl(const Server& server, const std::optional<QString>& url) {
    const QString path = url.value_or(QString());
    if (path.isEmpty())
        return QString();
    // The prefix test covers both http and https.
    if (path.startsWith(QLatin1String("http")) || server.apiUrl.isEmpty())
        return path;
    QString base = server.apiUrl;
    // Strips every trailing slash, so a base ending in two slashes and the path "icon.png" are
    // still joined by a single one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return path.startsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path;
}

QString DiscoveryServerCard::activityText(const Server& server) {
    // A missing count is treated like zero. Whether the server is online is tested first, so an
    // offline server shows the offline text even if it still carries counts.
    const qint64 online = server.onlineCount.value_or(0);
    if (!server.online)
        return l10n::tr(QStringLiteral("offline_status"));
    // With nobody reported online the total membership is shown instead. paintBottomRow uses the
    // same condition to swap the dot for the people glyph, so the two must agree.
    if (online <= 0)
        return l10n::trArgs(QStringLiteral("members_count"),
                            {{QStringLiteral("count"), QString::number(server.memberCount)}});
    QString text =
        l10n::trArgs(QStringLiteral("online_count"), {{QStringLiteral("count"), QString::number(online)}});
    const qint64 voice = server.voiceCount.value_or(0);
    if (voice > 0)
        text += kSeparator + l10n::trArgs(QStringLiteral("in_voice_count"),
                                          {{QStringLiteral("count"), QString::number(voice)}});
    return text;
}

QStringList DiscoveryServerCard::chipLabels(const Server& server) {
    QStringList labels;
    const QString category = server.category.value_or(QString());
    // The category name is the fallback for a missing translation, so a category without a
    // translated name still gets a readable chip.
    if (!category.isEmpty())
        labels << l10n::trOr(QStringLiteral("category_") + category, category);
    for (qsizetype i = 0; i < server.tags.size() && i < 3; ++i)
        labels << server.tags[i];
    // Five tags give the first three and then "+2"; exactly three give no counter. layoutChips
    // depends on this order to match labels with tags.
    if (server.tags.size() > 3)
        labels << QStringLiteral("+%1").arg(server.tags.size() - 3);
    return labels;
}

// The rounded card inside the widget. A widget 312 wide has a surface from 6 to 306, which is 300
// wide, with the rest left for shadow and glow.
QRectF DiscoveryServerCard::surface() const {
    return QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

// Makes the animation match the server and the card's visibility. A null _charge is what marks a
// card as not charged, so the object is deleted rather than merely stopped. It may be called
// repeatedly: an existing animation is kept and a running one is not restarted.
void DiscoveryServerCard::syncCharge() {
    if (!_server.supercharged) {
        delete _charge;
        _charge = nullptr;
        return;
    }
    if (!_charge) {
        _charge = new QVariantAnimation(this);
        _charge->setStartValue(0.0);
        _charge->setEndValue(1.0);
        _charge->setDuration(zorizezererd::kPeriodMs);
        // Loops without end; only hiding the card, losing the charge or reduced motion halts it.
        _charge->setLoopCount(-1);
        connect(_charge, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // With reduced motion the card keeps its charged look but stands still at one phase. The
    // fraction kFrozenValue is turned into a time within the period, and the linear run from 0 to
    // 1 turns that time back into the same fraction.
    if (zorizezererd::animationsReduced()) {
        _charge->stop();
        _charge->setCurrentTime(int(zorizezererd::kFrozenValue * zorizezererd::kPeriodMs));
    } else if (isVisible() && _charge->state() != QAbstractAnimation::Running) {
        _charge->start();
    }
}

// A call to syncCharge during construction finds the card invisible and leaves the animation idle,
// so it has to be started here. The same call picks it up again after hideEvent has paused it.
void DiscoveryServerCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncCharge();
}

void DiscoveryServerCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing animates while the card is off screen.
    if (_charge && _charge->state() == QAbstractAnimation::Running)
        _charge->pause();
}

// Applies the control state and the palette to the child widgets. It also runs when the palette
// changes, because the style sheets hold fixed colour values and would otherwise keep the old
// ones.
void DiscoveryServerCard::refreshControls() {
    const Control control = this->control();
    // The button is visible in two states only; for banned, joined and full it gives way to the
    // pill that paintBottomRow draws at the same end of the row.
    _join->setVisible(control == Control::join || control == Control::joining);
    _join->setEnabled(control == Control::join);
    // The text is dropped while joining, so the busy ring in the middle of the button has no label
    // under it.
    _join->setText(control == Control::joining ? QString() : l10n::tr(QStringLiteral("join")));
    _join->findChild<BusyRing*>()->setVisible(control == Control::joining);
    const QColor fill =
        control == Control::joining ? AppColors::pick(0xFF616161, 0xFF8A8D93) : AppColors::primary();
    _join->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
            " color: %3; border: none; border-radius: 12px; padding: 5px 12px;"
            " font-weight: 700; font-size: 12px; }")
            .arg(fill.name(), control == Control::joining ? fill.name() : AppColors::primaryDark().name(),
                 AppColors::onFill(AppColors::primary()).name()));
    if (_staff) {
        const bool banned = _server.publicListingBanned;
        _staff->setIcon(serverGlyphIcon(banned ? ServerGlyph::gavel : ServerGlyph::shield,
                                        banned ? QColor(0xFFFF8A80) : QColor(Qt::white), 16));
        _staff->setToolTip(l10n::tr(banned ? QStringLiteral("staff_lift_listing_ban")
                                           : QStringLiteral("staff_ban_listing")));
    }
    setCursor(canOpen() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Comes last because the button's size hint depends on the text and style set above.
    placeControls();
}

void DiscoveryServerCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
    layoutChips();
}

// Anchors the join button to the lower trailing corner and the staff button to the upper trailing
// one, both mirrored for right-to-left layouts.
void DiscoveryServerCard::placeControls() {
    const QRectF card = surface();
    const VariantSizes sizes = sizesOf(_variant);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _join->adjustSize();
    // The button is at least 52 by 26. That height equals the row height paintEvent hands to
    // paintBottomRow, and the bottom gap of 10 is the same there, so button and activity line
    // share a centre.
    const QSize join = _join->sizeHint().expandedTo(QSize(52, 26));
    _join->resize(join);
    // For a surface ending at 306, a padding of 10 and a button 60 wide, the left-to-right
    // position is 306 - 10 - 60 = 236.
    const double x = rtl ? card.left() + sizes.sidePadding : card.right() - sizes.sidePadding - join.width();
    _join->move(int(x), int(card.bottom() - 10 - join.height()));
    if (_staff)
        _staff->move(int(rtl ? card.left() + 6 : card.right() - 6 - 30), int(card.top() + 6));
}

// Rebuilds the chip boxes and their tap handlers from the server. Boxes are in widget coordinates,
// the same ones the mouse events report, so hit tests need no conversion.
void DiscoveryServerCard::layoutChips() {
    _chips.clear();
    const QStringList labels = chipLabels(_server);
    if (labels.isEmpty())
        return;
    const VariantSizes sizes = sizesOf(_variant);
    const QRectF card = surface();
    QFont font = appFont(10);
    const QFontMetricsF metrics(font);
    // Below the name and the description.
    double y =
        card.top() + sizes.banner + sizes.avatarRadius + 6 + QFontMetricsF(appFont(sizes.nameSize)).height();
    // The height is reserved by running the same wrapping as paintEvent, with the same gap of 3
    // and line factor of 1.3. The raw description can be passed because elidedLines simplifies it,
    // which also removes outer blanks.
    if (!_server.description.value_or(QString()).trimmed().isEmpty()) {
        const QFontMetricsF description(appFont(12));
        const QString text = elidedLines(*_server.description, description,
                                         card.width() - 2 * sizes.sidePadding, sizes.descriptionLines);
        y += 3 + (text.count(QLatin1Char('\n')) + 1) * description.height() * 1.3;
    }
    y += 6;
    double x = card.left() + sizes.sidePadding;
    const double limit = card.right() - sizes.sidePadding;
    const bool hasCategory = !_server.category.value_or(QString()).isEmpty();
    for (int i = 0; i < labels.size(); ++i) {
        // Ten pixels of padding on either side: a label 40 wide makes a chip 60 wide, and the next
        // chip starts 66 further on.
        const double width = metrics.horizontalAdvance(labels[i]) + 20;
        if (x + width > limit)
            break; // a chip that does not fit is cut off: the row never wraps
        Chip chip{QRectF(x, y, width, 22), labels[i], {}};
        const bool isCategory = hasCategory && i == 0;
        // Label 0 is the category when there is one, which shifts the tags by one. With a
        // category, label 1 is tag 0; without it, label 0 is tag 0. The "+N" label gets tag index
        // 3, which the bound below rejects, so it has no tap handler.
        const int tagIndex = hasCategory ? i - 1 : i;
        if (isCategory && _actions.category)
            chip.tap = [this, slug = *_server.category] { _actions.category(slug); };
        else if (!isCategory && tagIndex < 3 && tagIndex < _server.tags.size() && _actions.tag)
            chip.tap = [this, tag = _server.tags[tagIndex]] { _actions.tag(tag); };
        _chips << chip;
        x += width + 6;
    }
    // Mirrors each box about the middle of the surface. On a surface from 6 to 306, a chip from 16
    // to 76 moves to 6 + 306 - 76 = 236 and ends at 296, again 10 from the edge.
    if (layoutDirection() == Qt::RightToLeft)
        for (Chip& chip : _chips)
            chip.box.moveLeft(card.left() + card.right() - chip.box.right());
}

// Returns the image if the store has it now. Otherwise the result is empty and the caller draws
// its fallback; failed tells a URL that cannot be loaded from one that is empty or still loading.
std::optional<QImage> DiscoveryServerCard::imageOf(const QString& url, QSize bound, bool& failed) {
    failed = false;
    // Failed URLs are kept in the shared cache manager, not in the card, so a failure noted by one
    // card spares the others another request for the same URL.
    auto& failedUrls = CacheManager::instance().failedImageUrls;
    if (url.isEmpty() || failedUrls.containsKey(url)) {
        failed = !url.isEmpty();
        return std::nullopt;
    }
    ImageRequest request;
    request.url = url;
    // The bound is in device pixels: a box of 36 by 36 at a pixel ratio of 2 asks for 72 by 72.
    request.decodeBound = bound * devicePixelRatioF();
    request.animate = _server.supercharged;
    ImageStore& store = ImageStore::instance();
    std::optional<QImage> image = store.image(request);
    if (!image && store.state(request) == ImageState::failed) {
        failedUrls.put(url, true);
        store.evict(request);
        failed = true;
    } else if (!image) {
        const QString key = request.entryKey();
        QPointer<DiscoveryServerCard> card(this);
        // Serves as context for both connections, so deleting it ends them together after the
        // first matching signal. As a child of the card it also goes when the card does. The keys
        // are compared because the store's signals are not specific to this request.
        auto* once = new QObject(this);
        const auto repaint = [card, key, once](const QString& done) {
            if (done != key)
                return;
            if (card)
                card->update();
            once->deleteLater();
        };
        connect(&store, &ImageStore::imageReady, once, repaint);
        // A failure also triggers a repaint: the next call then sees the failed state, records the
        // URL and stops asking.
        connect(&store, &ImageStore::imageFailed, once, repaint);
    }
    return image;
}

void DiscoveryServerCard::paintBanner(QPainter& painter, const QRectF& banner) {
    bool failed = false;
    const QString url = resolveUrl(_server, _server.bannerUrl);
    const std::optional<QImage> image = imageOf(url, banner.size().toSize(), failed);
    if (image && !image->isNull()) {
        const QSizeF covered = QSizeF(image->size()).scaled(banner.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(banner.center() - QPointF(covered.width() / 2, covered.height() / 2), covered), *image);
        return;
    }
    painter.fillRect(banner,
                     ServerTint::of(_server.id).bannerGradient(banner, layoutDirection() == Qt::RightToLeft));
}

void DiscoveryServerCard::paintAvatar(QPainter& painter, const QPointF& centre, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::cardBackground());
    // A disc three pixels wider than the avatar, in the card's colour, forms a rim that sets it
    // off from the banner it overlaps.
    painter.drawEllipse(centre, radius + 3, radius + 3);
    bool failed = false;
    const QString url = resolveUrl(_server, _server.iconUrl);
    const std::optional<QImage> image = imageOf(url, QSize(int(2 * radius), int(2 * radius)), failed);
    const QRectF box(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    QPainterPath circle;
    circle.addEllipse(box);
    if (image && !image->isNull()) {
        painter.save();
        painter.setClipPath(circle);
        painter.fillPath(circle, AppColors::cardBackground());
        // Fills the circle without distortion: a 200 by 100 image in a box of 36 becomes 72 by 36,
        // centred, and the clip removes 18 on each side.
        const QSizeF covered = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered),
                          *image);
        painter.restore();
        return;
    }
    const ServerTint tint = ServerTint::of(_server.id);
    painter.fillPath(circle, tint.avatarBackground());
    QFont font = appFont(0.9 * radius);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(tint.avatarForeground());
    painter.drawText(box, Qt::AlignCenter, firstGrapheme(_server.name));
}

// Draws the state pill, if there is one, and gives the activity line the width that remains. For
// the join and joining states the child button's width is reserved instead, so placeControls must
// have sized it before.
void DiscoveryServerCard::paintBottomRow(QPainter& painter, const QRectF& row) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Control control = this->control();
    QFont pillFont = appFont(10);
    const QFontMetricsF pillMetrics(pillFont);
    double controlWidth = 0;
    if (control == Control::banned || control == Control::joined || control == Control::full) {
        const QString text = l10n::tr(control == Control::banned   ? QStringLiteral("banned_badge")
                                      : control == Control::joined ? QStringLiteral("joined_badge")
                                                                   : QStringLiteral("server_full"));
        // The joined pill has no icon. For text 30 wide it measures 50; the other two add 16 and
        // measure 66, with the text starting 26 from the left and ending 10 before the right edge.
        const bool withIcon = control != Control::joined;
        const double width = pillMetrics.horizontalAdvance(text) + 20 + (withIcon ? 16 : 0);
        const double height = pillMetrics.height() + 8;
        const QRectF pill(rtl ? row.left() : row.right() - width, row.center().y() - height / 2, width,
                          height);
        const QColor tone = control == Control::banned ? AppColors::danger()
                            : control == Control::full ? kFullOrange
                                                       : AppColors::onSurface();
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(tone, control == Control::joined ? 0.10 : 0.15));
        painter.drawRoundedRect(pill, height / 2, height / 2);
        double textLeft = pill.left() + 10;
        if (withIcon) {
            paintServerGlyph(painter, control == Control::banned ? ServerGlyph::block : ServerGlyph::groupOff,
                             QRectF(pill.left() + 8, pill.center().y() - 6, 12, 12), tone);
            textLeft += 16;
        }
        painter.setFont(pillFont);
        painter.setPen(control == Control::joined ? AppColors::textSecondary() : AppColors::statusText(tone));
        painter.drawText(QRectF(textLeft, pill.top(), pill.right() - 10 - textLeft, pill.height()),
                         Qt::AlignCenter, text);
        controlWidth = width;
    } else {
        controlWidth = _join->width();
    }
    // The activity line: a mark, a gap of 5 and the text, in the free width.
    const qint64 online = _server.onlineCount.value_or(0);
    const double markSize = _server.online && online <= 0 ? 13 : 7;
    // In a row of 280 with a control of 60 and a dot of 7, the text gets 280 - 60 - 6 - 7 - 5 =
    // 202. On a narrow card this can fall below zero, hence the clamping to 0 where it is used.
    const double free = row.width() - controlWidth - 6 - markSize - 5;
    const double markX = rtl ? row.right() - markSize : row.left();
    const QRectF mark(markX, row.center().y() - markSize / 2, markSize, markSize);
    painter.setPen(Qt::NoPen);
    if (_server.online && online <= 0) {
        paintServerGlyph(painter, ServerGlyph::people, mark, AppColors::textSecondaryHigh());
    } else {
        painter.setBrush(_server.online ? kActivityGreen : AppColors::onSurface38());
        painter.drawEllipse(mark);
    }
    painter.setFont(appFont(10));
    painter.setPen(AppColors::textSecondaryHigh());
    const QString text =
        painter.fontMetrics().elidedText(activityText(_server), Qt::ElideRight, int(std::max(0.0, free)));
    const QRectF textBox(rtl ? mark.left() - 5 - free : mark.right() + 5, row.top(), std::max(0.0, free),
                         row.height());
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text);
}

void DiscoveryServerCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = surface();
    const VariantSizes sizes = sizesOf(_variant);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Read once per paint, so the badge and the ring show the same phase.
    const double v = chargeValue();

    // Edge and shadow.
    if (_charge) {
        // Each glow is drawn on a box widened by its spread. Its blur is divided by three and
        // capped at the shadow margin: 12 gives 4, while 30 gives 10 and is cut to 6.
        for (const zorizezererd::Glow& glow : zorizezererd::superchargedGlow(_hovered))
            paintBoxShadows(painter, card.adjusted(-glow.spread, -glow.spread, glow.spread, glow.spread), 16,
                            {{glow.color, QPointF(), std::min(glow.blur / 3, double(kShadowMargin))}});
    } else if (_hovered) {
        paintBoxShadows(painter, card, 16, AppDecorations::glowPrimary());
    } else {
        paintBoxShadows(painter, card, 16, {{QColor(0, 0, 0, 64), QPointF(0, 4), 6}});
    }
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.fillPath(shape, AppColors::cardBackground());

    // The clip gives the banner the card's rounded upper corners. It is lifted again right after,
    // so it does not affect the parts painted later.
    painter.save();
    painter.setClipPath(shape);
    const QRectF banner(card.left(), card.top(), card.width(), sizes.banner);
    paintBanner(painter, banner);
    painter.restore();

    const double radius = sizes.avatarRadius;
    const double avatarX =
        rtl ? card.right() - sizes.sidePadding - radius : card.left() + sizes.sidePadding + radius;
    // Centred on the banner's lower edge, so half the avatar overlaps it. The name row starts one
    // radius and a gap of 6 below that edge.
    paintAvatar(painter, QPointF(avatarX, banner.bottom()), radius);

    if (_charge) {
        const QString label = l10n::tr(QStringLiteral("supercharged_badge"));
        const QSizeF size = zorizezererd::badgeSize(label);
        const QRectF pill(rtl ? card.right() - 8 - size.width() : card.left() + 8, card.top() + 8,
                          size.width(), size.height());
        zorizezererd::paintBadge(painter, pill, label, v, rtl);
    }

    // Name row and the official badge.
    const double inner = card.width() - 2 * sizes.sidePadding;
    double y = banner.bottom() + radius + 6;
    QFont nameFont = appFont(sizes.nameSize);
    nameFont.setBold(true);
    painter.setFont(nameFont);
    const QFontMetricsF nameMetrics(nameFont);
    QFont badgeFont = appFont(10);
    badgeFont.setWeight(QFont::DemiBold);
    const QString official = l10n::tr(QStringLiteral("official_badge"));
    // Reserves room for the badge before the name is elided, so a long name shortens rather than
    // pushing the badge out. Official text 40 wide gives 68: a gap of 6 and a pill of 62.
    const double badgeWidth =
        _server.isOfficial ? QFontMetricsF(badgeFont).horizontalAdvance(official) + 10 + 12 + 6 : 0;
    const QString name = nameMetrics.elidedText(_server.name.isEmpty() ? QStringLiteral("?") : _server.name,
                                                Qt::ElideRight, inner - badgeWidth);
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const double start = rtl ? card.right() - sizes.sidePadding - nameWidth : card.left() + sizes.sidePadding;
    painter.setPen(AppColors::onSurface());
    painter.drawText(QRectF(start, y, nameWidth + 1, nameMetrics.height()), Qt::AlignVCenter, name);
    if (_server.isOfficial) {
        const double h = 16;
        const QRectF pill(rtl ? start - 6 - (badgeWidth - 6) : start + nameWidth + 6,
                          y + (nameMetrics.height() - h) / 2, badgeWidth - 6, h);
        painter.setPen(QPen(alpha(kOfficialBlue, 0.40), 1));
        painter.setBrush(alpha(kOfficialBlue, 0.15));
        painter.drawRoundedRect(pill, 4, 4);
        paintServerGlyph(painter, ServerGlyph::verified,
                         QRectF(pill.left() + 4, pill.center().y() - 5, 10, 10), kOfficialBlue);
        painter.setFont(badgeFont);
        painter.setPen(kOfficialBlue);
        painter.drawText(pill.adjusted(16, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, official);
    }
    y += nameMetrics.height();

    const QString description = _server.description.value_or(QString()).trimmed();
    if (!description.isEmpty()) {
        QFont font = appFont(12);
        painter.setFont(font);
        painter.setPen(AppColors::textSecondary());
        const QFontMetricsF metrics(font);
        const QStringList lines =
            elidedLines(description, metrics, inner, sizes.descriptionLines).split(QLatin1Char('\n'));
        y += 3;
        for (const QString& line : lines) {
            painter.drawText(QRectF(card.left() + sizes.sidePadding, y, inner, metrics.height() * 1.3),
                             Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), line);
            y += metrics.height() * 1.3;
        }
    }

    // Relies on layoutChips placing the category first, so only box 0 can get the primary tint.
    const bool hasCategory = !_server.category.value_or(QString()).isEmpty();
    painter.setFont(appFont(10));
    for (int i = 0; i < _chips.size(); ++i) {
        const Chip& chip = _chips[i];
        const bool emphasised = hasCategory && i == 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(emphasised ? alpha(AppColors::primary(), 0.15)
                                    : alpha(AppColors::onSurface(), 0.06));
        painter.drawRoundedRect(chip.box, 11, 11);
        painter.setPen(emphasised ? AppColors::primary() : AppColors::textSecondary());
        painter.drawText(chip.box, Qt::AlignCenter, chip.label);
    }

    const double rowHeight = 26;
    paintBottomRow(painter,
                   QRectF(card.left() + sizes.sidePadding, card.bottom() - 10 - rowHeight, inner, rowHeight));

    // The ring lies over everything, taking no input.
    if (_charge)
        zorizezererd::paintBorder(painter, card, v);
    else {
        // The brush is still set from earlier painting and would fill the whole card with its
        // colour.
        painter.setBrush(Qt::NoBrush);
        if (_hovered) {
            const BorderSpec glow = AppDecorations::borderGlow(AppColors::primary());
            painter.setPen(QPen(glow.color, glow.width));
        } else {
            painter.setPen(QPen(AppColors::divider(), 1));
        }
        // Half a pixel inward puts the middle of a one pixel line at 6.5 for an edge at 6, so it
        // covers exactly one pixel row instead of blurring over two.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
}

void DiscoveryServerCard::mousePressEvent(QMouseEvent* event) {
    // Cleared first, so an earlier press cannot leave a chip behind. Chips without a tap handler
    // are not recorded, and a click on one is treated as a click on the card.
    _pressedChip = -1;
    for (int i = 0; i < _chips.size(); ++i)
        if (_chips[i].tap && _chips[i].box.contains(event->position()))
            _pressedChip = i;
    event->accept();
}

// A chip fires only if press and release fall on the same one. Otherwise a release on the surface
// opens the server, provided the user has joined and is not banned; the shadow margin does not
// count.
void DiscoveryServerCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (_pressedChip >= 0 && _pressedChip < _chips.size() &&
        _chips[_pressedChip].box.contains(event->position())) {
        // Copied because the callback may lead to setServer, whose layoutChips clears the list and
        // would destroy the function while it runs.
        const std::function<void()> tap = _chips[_pressedChip].tap;
        _pressedChip = -1;
        tap();
        return;
    }
    if (canOpen() && surface().contains(event->position()) && _actions.open)
        _actions.open();
}

void DiscoveryServerCard::mouseMoveEvent(QMouseEvent* event) {
    bool overChip = false;
    // A chip with a handler shows the hand even when the card itself cannot be opened. Leaving it
    // restores the cursor refreshControls would choose.
    for (const Chip& chip : std::as_const(_chips))
        overChip = overChip || (chip.tap && chip.box.contains(event->position()));
    setCursor(overChip || canOpen() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DiscoveryServerCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovered = true;
    update();
}

void DiscoveryServerCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovered = false;
    update();
}

} // namespace belmiq

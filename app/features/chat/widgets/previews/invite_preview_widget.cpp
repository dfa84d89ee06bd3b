/*
 * Builds an invitation's card from its link and, when allowed, from a server preview fetched by a
 * coroutine. lookUp() writes _resolvedSlug, _preview, _loading and _failed, and rebuild() then
 * discards the widgets in _shown and has buildCard() make new ones from those fields. A card is
 * not updated in place, so a changed field shows only after the next rebuild(). Palette changes
 * take the same path, and a rebuild ends with contentChanged() so that a host can measure again.
 */
#include "features/chat/widgets/previews/invite_preview_widget.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/platform/internal_links.h"
#include "core/utils/spawn.h"
#include "shared/widgets/link_preview_parts.h"
#include "shared/widgets/remote_picture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kServerIconSize = 40;

// Gives an empty string for no preview, a non-object, a missing key or a value that is not a
// string, so callers need only isEmpty(). A "name" of 5 comes back empty and the card falls back
// to the slug.
QString previewText(const std::optional<Json>& preview, const char* key) {
    if (!preview || !preview->is_object())
        return {};
    const auto found = preview->find(key);
    return found != preview->end() && found->is_string() ? jsonToQString(*found) : QString();
}

// The server's initial in a circle, for a server without an icon.
class InitialMark : public QWidget {
public:
    InitialMark(QString initial, QWidget* parent) : QWidget(parent), _initial(std::move(initial)) {
        setFixedSize(kServerIconSize, kServerIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary());
        painter.drawEllipse(rect());
        QFont font = appFont(17);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, _initial);
    }

private:
    QString _initial;
};

// The card's frame: a thin border on the panel colour.
class InviteCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
        // inside the widget: a card 380 wide is outlined from 0.5 to 379.5.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(box, AppColors::panelBackground());
        painter.setPen(QPen(AppColors::divider(), 1));
        painter.drawPath(box);
    }
};

} // namespace

// The link is parsed from _link because the parameter has been moved from by then. This relies on
// _link being declared before _subdomain.
InvitePreviewWidget::InvitePreviewWidget(QString link, bool allowLookUp, ServerService& servers, Fallback fallback,
                                         std::function<void(const Json&)> onLoaded, QWidget* parent)
    : QWidget(parent)
    , _link(std::move(link))
    , _servers(servers)
    , _fallback(std::move(fallback))
    , _onLoaded(std::move(onLoaded))
    , _subdomain(parseServerSubdomainLink(_link))
    , _lookUp(allowLookUp)
    , _column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("invite_preview_view"));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A QCoro task runs at once up to its first suspension, so for a join link with a slug the
    // first rebuild() happens inside this constructor, before a host can connect to
    // contentChanged(). The column must therefore exist already.
    if (_lookUp)
        spawn(lookUp(), this, QStringLiteral("looking up an invitation"));
    // The card copies theme colours into its texts: a new palette builds it again.
    followPalette(this, [this] { rebuild(); });
}

// For a subdomain link this is the resolved slug, or until there is one the first label of the
// host: labels acme, chat, test give "acme". A join link is parsed on each call, and one that does
// not parse gives an empty string.
QString InvitePreviewWidget::slug() const {
    if (_subdomain) {
        if (_resolvedSlug)
            return *_resolvedSlug;
        return _subdomain->host.section(QLatin1Char('.'), 0, 0);
    }
    const std::optional<JoinLinkParts> parts = parseJoinLink(_link);
    return parts ? parts->slug : QString();
}

QCoro::Task<> InvitePreviewWidget::lookUp() {
    // The widget can go away while the coroutine is suspended, so this guard is tested after each
    // co_await, before members are touched again.
    const StillShown shown(this);
    std::optional<QString> slugToFetch;
    if (_subdomain) {
        // No rebuild here, unlike for a join link: buildCard() gives no card for a subdomain that
        // is still loading.
        _loading = true;
        QCoro::Task<std::optional<QString>> resolving = _servers.resolveSubdomainSlug(_subdomain->host);
        std::optional<QString> resolved = co_await resolving;
        if (!shown)
            co_return;
        _resolvedSlug = resolved;
        slugToFetch = resolved;
    } else {
        const QString joinSlug = slug();
        // Leaves before _loading is set, so a link without a slug never stays in the loading
        // state.
        if (joinSlug.isEmpty())
            co_return;
        _loading = true;
        rebuild();
        slugToFetch = joinSlug;
    }
    std::optional<Json> preview;
    // An unresolved subdomain skips the fetch. The preview then stays empty, which sets _failed
    // below.
    if (slugToFetch) {
        QCoro::Task<std::optional<Json>> fetching = _servers.fetchSlugPreview(*slugToFetch);
        preview = co_await fetching;
        if (!shown)
            co_return;
    }
    _preview = preview;
    _loading = false;
    // Only a subdomain link can fail. A join link without a preview keeps its card, with the slug
    // as its name and the unresolved text below it. These fields must be set before rebuild(),
    // which reads them.
    _failed = _subdomain.has_value() && !preview;
    rebuild();
    if (preview && _onLoaded)
        _onLoaded(*preview);
}

void InvitePreviewWidget::rebuild() {
    // Hiding takes the old widgets out of the layout's measure at once, while their deletion waits
    // for the event loop.
    for (QWidget* old : _shown) {
        old->hide();
        old->deleteLater();
    }
    _shown.clear();
    if (QWidget* card = buildCard()) {
        _shown.append(card);
        _column->addWidget(card, 0, Qt::AlignLeft);
        // The fallback's view follows join links only, and a null result from it adds nothing.
        const bool supercharged = !_subdomain && ServerService::isZorizezererdPreview(_preview);
        if (supercharged && _fallback)
            if (QWidget* more = _fallback(_link, this)) {
                _shown.append(more);
                _column->addWidget(more);
            }
    }
    // A new child waits for a queued show, and until then its layout counts it as nothing: the
    // message's row, measuring now, would keep no room for the card and never show it again.
    for (QWidget* piece : std::as_const(_shown))
        piece->show();
    // Hidden only while there is nothing: showing it here would make a loose widget a window.
    if (_shown.isEmpty())
        hide();
    else if (_hiddenEmpty)
        show();
    // Remembers that it was this method that hid the widget, so a later rebuild with content shows
    // it again. If something else hid it, the flag is false and the rebuild leaves it hidden.
    _hiddenEmpty = _shown.isEmpty();
    updateGeometry();
    emit contentChanged();
}

// Returns null while a subdomain link is being looked up or after that failed. Without a look-up
// the same link does get a card, named by the host's first label. A join link gets one in every
// state.
QWidget* InvitePreviewWidget::buildCard() {
    if (_subdomain && _lookUp && (_loading || _failed))
        return nullptr;
    // Only a join link can name a channel. The name switches the label to the voice text and comes
    // first in the detail line.
    const std::optional<JoinLinkParts> parts = _subdomain ? std::nullopt : parseJoinLink(_link);
    const QString channelName = parts && parts->channelName ? *parts->channelName : QString();
    auto* card = new InviteCard(this);
    card->setObjectName(QStringLiteral("invite_preview"));
    card->setMaximumWidth(kMaxWidth);
    // Taking the smaller value keeps the minimum from passing the maximum if kMaxWidth is ever set
    // below 300. At 380 the minimum is 300.
    card->setMinimumWidth(std::min(kMaxWidth, 300));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    const QString label = l10n::tr(channelName.isEmpty() ? QStringLiteral("invite_preview_label")
                                                         : QStringLiteral("invite_preview_voice_label"));
    column->addWidget(new PreviewText(label.toUpper(), 11, QFont::Bold, AppColors::textSecondary(), 1, card));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QString name = previewText(_preview, "name");
    if (name.isEmpty())
        name = slug();
    if (const QString icon = previewText(_preview, "icon_url"); !icon.isEmpty())
        row->addWidget(
            new RemotePicture(icon, {kServerIconSize, kServerIconSize}, RemotePicture::Fit::circle, 0, card));
    else
        row->addWidget(new InitialMark(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new PreviewText(name, 15, QFont::Bold, AppColors::onSurface(), 1, card));
    QStringList line;
    if (!channelName.isEmpty())
        line << channelName;
    // The integer check must come before get<qint64>() below: a count sent as "42" or 4.5 is
    // treated as unresolved and not converted.
    const bool counted = _preview && _preview->is_object() && _preview->contains("member_count") &&
                         (*_preview)["member_count"].is_number_integer();
    // Loading wins over a missing count, so the unresolved text appears only when no look-up is
    // running. For channel "Lounge" and 42 members the line is "Lounge", the dot, then the members
    // text with 42.
    if (_loading)
        line << l10n::tr(QStringLiteral("loading"));
    else if (!counted)
        line << l10n::tr(QStringLiteral("invite_preview_unresolved"));
    else
        line << l10n::trArgs(QStringLiteral("members_count"),
                             {{QStringLiteral("count"), QString::number((*_preview)["member_count"].get<qint64>())}});
    auto* detail = new PreviewText(line.join(QStringLiteral("  \u00B7  ")), 12, QFont::Normal, AppColors::textSecondary(), 1, card);
    detail->setObjectName(QStringLiteral("invite_preview_detail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto* join = new QPushButton(l10n::tr(QStringLiteral("join")), card);
    join->setObjectName(QStringLiteral("invite_join"));
    join->setCursor(Qt::PointingHandCursor);
    // _link and _resolvedSlug are read at the click, not copied when the card is built. For a join
    // link _resolvedSlug stays empty.
    connect(join, &QPushButton::clicked, this, [this] {
        openJoinLink(this, _link, _resolvedSlug);
    });
    row->addWidget(join, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return card;
}

} // namespace belmiq

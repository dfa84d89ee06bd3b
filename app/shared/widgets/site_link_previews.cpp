/*
 * Picks a preview widget for a link and builds its card. Each constructor hands fetchWith a
 * request to the link-preview service, and buildCard turns the present state into a card, or into
 * null for no card. It reads the answer's fields through answerText, and the flags _failed and
 * _rich that took derives from the answer. A card's activation opens the link outside, except that
 * the generic card first tries it as an internal link.
 */
#include "shared/widgets/site_link_previews.h"

#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/services/link_preview_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/platform/internal_links.h"
#include "core/utils/platform/open_link.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/link_preview_card.h"
#include "shared/widgets/link_preview_parts.h"
#include "shared/widgets/media_glyphs.h"
#include "shared/widgets/remote_picture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kSiteCardWidth = 300;
constexpr int kShortCardWidth = 220;
// The width of a photo or social card without author or title. siteCardWidth does not report it,
// since it gives the wider 300 for those sites.
constexpr int kPlainCardWidth = 280;
constexpr int kGenericCardWidth = 400;
const QColor kYouTubeRed(0xFFFF0000);
const QColor kTwitterBlue(0xFF1DA1F2);
const QColor kInstagramAccent(0xFFE1306C);
const QColor kFacebookBlue(0xFF1877F2);

QString settingOr(const char* key, const char* fallback) {
    QString origin = env(QString::fromLatin1(key));
    if (origin.isEmpty())
        origin = QString::fromLatin1(fallback);
    // Callers append paths that begin with "/", so trailing slashes go: a setting ending in "/"
    // would otherwise lead to "//watch".
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

QColor linkColour() {
    return AppColors::pick(AppColors::primaryLight(), AppColors::primaryDark());
}

PreviewText* text(const QString& shown, int size, QFont::Weight weight, QColor colour, int lines, QWidget* parent) {
    return new PreviewText(shown, size, weight, std::move(colour), lines, parent);
}

QWidget* spinner(QColor colour, QWidget* parent) {
    auto* ring = new BusyRing(16, 2, parent);
    ring->setArcColor(colour);
    // The fixed size keeps the column layout from stretching the ring to the card's width.
    ring->setFixedSize(16, 16);
    return ring;
}

// A line of a small site mark and a text.
QWidget* markLine(const QString& mark, const QColor& markColour, QWidget* label, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The mark keeps its own width and the label takes the rest of the row.
    row->addWidget(text(mark, 13, QFont::Bold, markColour, 1, line), 0);
    // Callers create the label as a child of the card; from here on the line owns it.
    label->setParent(line);
    row->addWidget(label, 1);
    return line;
}

// The video thumbnail: the picture at its aspect on black with a round play mark, a black box
// with the mark when the picture fails.
class VideoThumbnail : public QWidget {
public:
    VideoThumbnail(const QString& url, bool tall, QWidget* parent)
        : QWidget(parent)
        , _tall(tall)
        , _picture(new RemotePicture(url, tall ? QSize(180, 320) : QSize(276, 155), RemotePicture::Fit::cover, 0, this)) {
        setCursor(Qt::PointingHandCursor);
        // The picture covers the whole widget, so without this it would be the target of each
        // click. Passed through, a press reaches the thumbnail, which does not handle it, and goes
        // on to the card.
        _picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    // Integer arithmetic for 9:16 or 16:9: a width of 180 gives 320 when tall, a width of 276
    // gives 155 otherwise, matching the sizes asked of the picture.
    int heightForWidth(int width) const override { return _tall ? width * 16 / 9 : width * 9 / 16; }
    QSize sizeHint() const override { return {276, heightForWidth(276)}; }

protected:
    // The picture is in no layout, so it has to be fitted by hand at each resize.
    void resizeEvent(QResizeEvent*) override { _picture->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }

private:
    bool _tall;
    RemotePicture* _picture;
};

// The round dark play mark over a thumbnail.
class PlayMark : public QWidget {
public:
    explicit PlayMark(QWidget* parent) : QWidget(parent) {
        // Clicks on the mark must reach the thumbnail below it and, through it, the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawEllipse(rect());
        // The inset of 12 on each side leaves a 24 px glyph in the 48 px disc.
        paintMediaGlyph(painter, MediaGlyph::play, QRectF(rect()).adjusted(12, 12, -12, -12), Qt::white);
    }
};

void openOutside(QWidget* context, const QString& url) {
    openUrl(url, context);
}

} // namespace

// ---- video ----

QString youTubeWatchUrl(const QString& videoId, bool isShort, std::optional<qint64> startSeconds) {
    const QString origin = settingOr("YOUTUBE_WATCH_URL", "https://www.youtube.com");
    // A short's address has no start time, so startSeconds is ignored here.
    if (isShort)
        return origin + QStringLiteral("/shorts/") + videoId;
    QString url = origin + QStringLiteral("/watch?v=") + videoId;
    // A start of 90 adds "&t=90s"; none, 0 or a negative one adds nothing.
    if (startSeconds && *startSeconds >= 1)
        url += QStringLiteral("&t=") + QString::number(*startSeconds) + QLatin1Char('s');
    return url;
}

QString youTubeThumbnailUrl(const QString& videoId) {
    return settingOr("YOUTUBE_IMAGE_URL", "https://i.ytimg.com") + QStringLiteral("/vi/") + videoId +
           QStringLiteral("/hqdefault.jpg");
}

bool isValidYouTubeId(const QString& videoId) {
    // "\z" matches only at the very end, where "$" would also accept an id followed by a line
    // break. The expression is compiled once, on first use.
    static const QRegularExpression id(QStringLiteral("^[a-zA-Z0-9_-]{11}\\z"));
    return id.match(videoId).hasMatch();
}

YouTubePreviewWidget::YouTubePreviewWidget(QString videoId, bool isShort, std::optional<qint64> startSeconds,
                                           LinkPreviewService& service, QWidget* parent)
    : LinkPreviewView(parent)
    , _videoId(std::move(videoId))
    , _short(isShort)
    , _start(startSeconds) {
    setObjectName(QStringLiteral("youtube_preview_view"));
    // An invalid id, such as the empty one makeSiteLinkPreview passes when it finds none in the
    // link, sends no request. buildCard makes the same test and returns null, so nothing is shown.
    if (!isValidYouTubeId(_videoId)) {
        rebuildCard();
        return;
    }
    // The request takes its own copy of the id and does not touch this widget. The service is held
    // by reference, so it must outlive the request.
    fetchWith([&service, id = _videoId] { return service.fetchYouTubeEmbed(id); });
}

QWidget* YouTubePreviewWidget::buildCard() {
    if (!isValidYouTubeId(_videoId))
        return nullptr;
    auto* card = new LinkPreviewCard(kYouTubeRed, _short ? kShortCardWidth : kSiteCardWidth, this);
    card->setObjectName(QStringLiteral("youtube_preview"));
    QVBoxLayout* column = card->column();
    column->addWidget(text(QStringLiteral("YouTube"), 11, QFont::Normal, AppColors::textSecondary(), 1, card));
    // Only the author and title depend on the answer. The thumbnail's address comes from the id
    // alone, so the picture and the click work while loading and also when the fetch brings
    // nothing.
    if (isLoading()) {
        column->addWidget(spinner(kYouTubeRed, card));
    } else {
        if (const QString author = answerText("author_name"); !author.isEmpty())
            column->addWidget(text(author, 13, QFont::Bold, AppColors::onSurface(), 1, card));
        if (const QString title = answerText("title"); !title.isEmpty())
            column->addWidget(text(title, 13, QFont::Normal, linkColour(), 2, card));
    }
    auto* thumbnail = new VideoThumbnail(youTubeThumbnailUrl(_videoId), _short, card);
    thumbnail->setObjectName(QStringLiteral("youtube_thumbnail"));
    // Created after the picture inside the thumbnail, so it is stacked above it. The layout below
    // centres the mark only; the picture is placed by resizeEvent.
    auto* play = new PlayMark(thumbnail);
    auto* centre = new QHBoxLayout(thumbnail);
    centre->addWidget(play, 0, Qt::AlignCenter);
    column->addSpacing(4);
    column->addWidget(thumbnail);
    card->setActivation([this] { openOutside(this, youTubeWatchUrl(_videoId, _short, _start)); });
    return card;
}

// ---- short posts ----

TwitterPreviewWidget::TwitterPreviewWidget(QString url, LinkPreviewService& service, QWidget* parent)
    : LinkPreviewView(parent)
    , _url(std::move(url)) {
    setObjectName(QStringLiteral("twitter_preview_view"));
    fetchWith([&service, link = _url] { return service.fetchTwitterEmbed(link); });
}

QWidget* TwitterPreviewWidget::buildCard() {
    // took sets this when the request ends without an answer: a post that can't be described gets
    // no card, unlike the photo and social sites, which fall back to a plain one.
    if (_failed)
        return nullptr;
    auto* card = new LinkPreviewCard(kTwitterBlue, kSiteCardWidth, this);
    card->setObjectName(QStringLiteral("twitter_preview"));
    QVBoxLayout* column = card->column();
    // Returns before an activation is set, so the loading card opens nothing when clicked.
    if (isLoading()) {
        column->addWidget(spinner(kTwitterBlue, card), 0, Qt::AlignCenter);
        return card;
    }
    column->addWidget(markLine(QStringLiteral("@"), kTwitterBlue,
                               text(answerText("author_name"), 13, QFont::Bold, kTwitterBlue, 1, card), card));
    // The post's text comes as HTML. It is reduced to plain text and trimmed, so markup without
    // words adds no empty line.
    if (const QString post = LinkPreviewService::stripHtmlTags(answerText("html")).trimmed(); !post.isEmpty())
        column->addWidget(text(post, 13, QFont::Normal, AppColors::onSurface(), 4, card));
    column->addWidget(text(QStringLiteral("Open on X \u2192"), 11, QFont::Normal, AppColors::textSecondary(), 1, card));
    card->setActivation([this] { openOutside(this, _url); });
    return card;
}

// ---- photos ----

void RichPostPreview::took(const std::optional<Json>& answer) {
    // Tests that the keys are present, not that they hold text; a rich answer may still have an
    // empty title. The flag starts as false, so the plain card also serves while loading.
    _rich = answer && (answer->contains("author_name") || answer->contains("title"));
}

InstagramPreviewWidget::InstagramPreviewWidget(QString url, LinkPreviewService& service, QWidget* parent)
    : RichPostPreview(std::move(url), parent) {
    setObjectName(QStringLiteral("instagram_preview_view"));
    fetchWith([&service, link = _url] { return service.fetchInstagramEmbed(link); });
}

QWidget* InstagramPreviewWidget::buildCard() {
    // A link whose type can't be told is labelled "Post".
    const QString kind = LinkPreviewService::extractInstagramType(_url).value_or(QStringLiteral("Post"));
    auto* card = new LinkPreviewCard(kInstagramAccent, _rich ? kSiteCardWidth : kPlainCardWidth, this);
    card->setObjectName(QStringLiteral("instagram_preview"));
    card->setBarGradient({QColor(245, 133, 41), QColor(221, 42, 123), QColor(129, 52, 175), QColor(81, 91, 212)});
    QVBoxLayout* column = card->column();
    if (_rich) {
        // Each part is added only when it has text, as a rich answer is sure of just one of the
        // two keys and even that may be empty.
        if (const QString author = answerText("author_name"); !author.isEmpty())
            column->addWidget(markLine(QStringLiteral("\u25CE"), kInstagramAccent,
                                       text(author, 13, QFont::Bold, AppColors::onSurface(), 1, card), card));
        if (const QString title = answerText("title"); !title.isEmpty())
            column->addWidget(text(title, 13, QFont::Normal, AppColors::onSurface(), 3, card));
        if (const QString thumbnail = answerText("thumbnail_url"); !thumbnail.isEmpty())
            column->addWidget(new RemotePicture(thumbnail, {276, 160}, RemotePicture::Fit::cover, 4, card));
        column->addWidget(text(QStringLiteral("Instagram \u00B7 ") + kind, 11, QFont::Normal, AppColors::textSecondary(), 1, card));
    } else {
        column->addWidget(markLine(QStringLiteral("\u25CE"), kInstagramAccent,
                                   text(QStringLiteral("Instagram ") + kind, 13, QFont::Bold, kInstagramAccent, 1, card),
                                   card));
        column->addWidget(text(previewDisplayUrl(_url), 12, QFont::Normal, AppColors::textSecondary(), 1, card));
        // The spinner stands where the hint to open the link will be, so the plain card keeps its
        // other lines when the request ends.
        if (isLoading())
            column->addWidget(spinner(kInstagramAccent, card));
        else
            column->addWidget(text(QStringLiteral("Open on Instagram \u2192"), 11, QFont::Normal, AppColors::textSecondary(), 1, card));
    }
    // Set for the rich and the plain card alike, so the link can be opened while loading and after
    // a failed fetch.
    card->setActivation([this] { openOutside(this, _url); });
    return card;
}

// ---- social ----

FacebookPreviewWidget::FacebookPreviewWidget(QString url, LinkPreviewService& service, QWidget* parent)
    : RichPostPreview(std::move(url), parent) {
    setObjectName(QStringLiteral("facebook_preview_view"));
    fetchWith([&service, link = _url] { return service.fetchFacebookEmbed(link); });
}

QWidget* FacebookPreviewWidget::buildCard() {
    const QString kind = LinkPreviewService::extractFacebookType(_url);
    auto* card = new LinkPreviewCard(kFacebookBlue, _rich ? kSiteCardWidth : kPlainCardWidth, this);
    card->setObjectName(QStringLiteral("facebook_preview"));
    QVBoxLayout* column = card->column();
    if (_rich) {
        column->addWidget(markLine(QStringLiteral("f"), kFacebookBlue,
                                   text(answerText("author_name"), 13, QFont::Bold, AppColors::onSurface(), 1, card), card));
        // The title comes first; without one, the post's HTML as plain text takes its place, and
        // with neither the body line is left out.
        QString body = answerText("title");
        if (body.isEmpty())
            body = LinkPreviewService::stripHtmlTags(answerText("html")).trimmed();
        if (!body.isEmpty())
            column->addWidget(text(body, 13, QFont::Normal, AppColors::onSurface(), 3, card));
        column->addWidget(markLine(QStringLiteral("f"), kFacebookBlue,
                                   text(QStringLiteral("Facebook \u00B7 ") + kind, 11, QFont::Normal,
                                        AppColors::textSecondary(), 1, card),
                                   card));
    } else {
        column->addWidget(markLine(QStringLiteral("f"), kFacebookBlue,
                                   text(QStringLiteral("Facebook ") + kind, 13, QFont::Bold, kFacebookBlue, 1, card), card));
        column->addWidget(text(previewDisplayUrl(_url), 12, QFont::Normal, AppColors::textSecondary(), 1, card));
        if (isLoading())
            column->addWidget(spinner(kFacebookBlue, card));
        else
            column->addWidget(text(QStringLiteral("Open on Facebook \u2192"), 11, QFont::Normal, AppColors::textSecondary(), 1, card));
    }
    card->setActivation([this] { openOutside(this, _url); });
    return card;
}

// ---- any page ----

GenericLinkPreviewWidget::GenericLinkPreviewWidget(QString url, bool useCore, LinkPreviewService& service, QWidget* parent)
    : LinkPreviewView(parent)
    , _url(std::move(url))
    , _useCore(useCore)
    , _service(service) {
    setObjectName(QStringLiteral("generic_preview_view"));
    fetch();
}

void GenericLinkPreviewWidget::setUrl(const QString& url) {
    // Setting the same link again keeps the present answer and card and sends no request.
    if (url == _url)
        return;
    // Must be stored before fetch, which copies _url into the request; siteName and the click read
    // it too.
    _url = url;
    fetch();
}

void GenericLinkPreviewWidget::fetch() {
    // Captures the service's address and copies of the link and flag instead of this, so a later
    // setUrl can't change a request under way.
    fetchWith([service = &_service, link = _url, core = _useCore] { return service->fetchOgPreview(link, core); });
}

QString GenericLinkPreviewWidget::siteName() const {
    const QString named = answerText("site_name").trimmed();
    if (!named.isEmpty())
        return named;
    QString host = QUrl(_url).host();
    if (host.startsWith(QStringLiteral("www.")))
        host = host.mid(4);
    return host;
}

QWidget* GenericLinkPreviewWidget::buildCard() {
    const QString title = answerText("title").trimmed();
    const QString description = answerText("description").trimmed();
    const QString image = answerText("image").trimmed();
    // The fields were trimmed first, so blanks count as empty. A site name alone does not earn a
    // card: at least a title, a description or an image is needed. There is no loading card here,
    // so a page that can't be described never flashes a spinner.
    if (isLoading() || !data() || (title.isEmpty() && description.isEmpty() && image.isEmpty()))
        return nullptr;
    auto* card = new LinkPreviewCard(linkColour(), kGenericCardWidth, this);
    card->setObjectName(QStringLiteral("generic_preview"));
    QVBoxLayout* column = card->column();
    if (const QString site = siteName(); !site.isEmpty())
        column->addWidget(text(site, 11, QFont::Normal, AppColors::textSecondary(), 1, card));
    if (!title.isEmpty())
        column->addWidget(text(title, 14, QFont::Bold, linkColour(), 2, card));
    if (!description.isEmpty())
        column->addWidget(text(description, 13, QFont::Normal, AppColors::onSurfaceAlpha(0.7), 3, card));
    if (!image.isEmpty())
        column->addWidget(new RemotePicture(image, {376, 197}, RemotePicture::Fit::cover, 4, card));
    // The link is first offered to the app itself and goes outside only when that returns false.
    // _url is read at the click, not when the card is built.
    card->setActivation([this] {
        if (!tryOpenInternalLink(this, _url))
            openOutside(this, _url);
    });
    return card;
}

LinkPreviewView* makeSiteLinkPreview(const QString& url, bool useCore, LinkPreviewService& service, QWidget* parent) {
    // A video link without a recognisable id stays with this widget, which then shows nothing; it
    // does not fall through to the generic preview.
    if (LinkPreviewService::isYouTubeUrl(url))
        return new YouTubePreviewWidget(LinkPreviewService::extractYouTubeId(url).value_or(QString()),
                                        LinkPreviewService::isYouTubeShorts(url),
                                        LinkPreviewService::extractYouTubeStartSeconds(url), service, parent);
    if (LinkPreviewService::isTwitterUrl(url))
        return new TwitterPreviewWidget(url, service, parent);
    if (LinkPreviewService::isInstagramUrl(url))
        return new InstagramPreviewWidget(url, service, parent);
    if (LinkPreviewService::isFacebookUrl(url))
        return new FacebookPreviewWidget(url, service, parent);
    return new GenericLinkPreviewWidget(url, useCore, service, parent);
}

std::optional<int> siteCardWidth(const QString& url) {
    // Tested before the general site check, which a short also passes and which would give it 300
    // instead of 220.
    if (LinkPreviewService::isYouTubeUrl(url) && LinkPreviewService::isYouTubeShorts(url))
        return kShortCardWidth;
    const bool site = LinkPreviewService::isYouTubeUrl(url) || LinkPreviewService::isTwitterUrl(url) ||
                      LinkPreviewService::isInstagramUrl(url) || LinkPreviewService::isFacebookUrl(url);
    // The explicit optional is needed because a plain int and nullopt have no common type for the
    // conditional.
    return site ? std::optional(kSiteCardWidth) : std::nullopt;
}

int siteLinkPreviewMaxWidth(const QString& url) {
    // A link of none of the four sites has no site width and takes the generic 400.
    return siteCardWidth(url).value_or(kGenericCardWidth);
}

} // namespace belmiq

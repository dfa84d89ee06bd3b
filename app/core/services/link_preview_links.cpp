// The link recognisers and text helpers of LinkPreviewService; nothing here does I/O.

#include "core/services/link_preview_service.h"

#include "core/utils/text/ecma_regex.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace belmiq {

namespace {

using ecma_regex::asciiCaseless;

// A site's domain, not the tail of a longer name ("notyoutube.com", "fox.com").
QString previewDomain(QStringView domain) {
    return QStringLiteral("(?<![\\w-])") + asciiCaseless(domain);
}

// Group 1 is the 11-character id, which extractYouTubeId reads by that number. Other parameters
// may stand before "v=", as in "watch?list=abc&v=...", but the run stops at a space or "#", so a
// "v=" later in the message is not taken for the link's own. Nothing is required after the id: of
// a longer run the first 11 characters count.
const QRegularExpression& youtubeRegex() {
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("(?:%1/(?:%2(?:[^%3#]*&)?%4|%5|%6)|%7/)([A-Za-z0-9_-]{11})")
            .arg(previewDomain(u"youtube.com"), asciiCaseless(u"watch?"), ecma_regex::kSpaceClass.toString(),
                 asciiCaseless(u"v="), asciiCaseless(u"embed/"), asciiCaseless(u"shorts/"),
                 previewDomain(u"youtu.be")));
    return re;
}

const QRegularExpression& youtubeShortsRegex() {
    static const QRegularExpression re = ecma_regex::compile(previewDomain(u"youtube.com/shorts/"));
    return re;
}

const QRegularExpression& twitterRegex() {
    // A name, "/status/" and at least one digit are all needed, so a link to a profile is not
    // taken for a post.
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("(?:%1|%2)/\\w+%3\\d+")
            .arg(previewDomain(u"twitter.com"), previewDomain(u"x.com"), asciiCaseless(u"/status/")));
    return re;
}

const QRegularExpression& facebookRegex() {
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("(?:%1|%2)/").arg(previewDomain(u"facebook.com"), previewDomain(u"fb.watch")));
    return re;
}

const QRegularExpression& instagramRegex() {
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("%1/(?:%2|%3|%4)/[\\w-]+")
            .arg(previewDomain(u"instagram.com"), asciiCaseless(u"p"), asciiCaseless(u"reel"), asciiCaseless(u"tv")));
    return re;
}

const QRegularExpression& youtubeTimeRegex() {
    // Every part is optional but the order is fixed: "2m1h" fails. With the last unit optional
    // too, "90" backtracks out of the hour and minute groups and lands in group 3 as seconds. The
    // pattern also matches when no part is there, which is why parseYouTubeTime tests for empty
    // text and for a zero sum.
    static const QRegularExpression re = ecma_regex::compile(
        QStringLiteral("^(?:(\\d+)%1)?(?:(\\d+)%2)?(?:(\\d+)%3?)?\\z")
            .arg(asciiCaseless(u"h"), asciiCaseless(u"m"), asciiCaseless(u"s")));
    return re;
}

bool searches(const QRegularExpression& re, const QString& text) {
    const ecma_regex::Subject subject(text);
    return ecma_regex::matchFrom(re, subject.view()).hasMatch();
}

// The value of `key` in a query text; none when the key is absent (an empty value is present).
std::optional<QString> queryValueOf(const QUrlQuery& query, const QString& key) {
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

std::optional<QString> startTimeOf(const QUrlQuery& query) {
    // A "t" that is present but empty still wins: "t=&start=30" yields the empty text, and "start"
    // is not looked at.
    if (auto t = queryValueOf(query, QStringLiteral("t")))
        return t;
    return queryValueOf(query, QStringLiteral("start"));
}

// A start time this long is no start time; also keeps the sum far from overflowing.
constexpr qsizetype kMaxTimeDigits = 9;

} // namespace

bool LinkPreviewService::isYouTubeUrl(const QString& text) {
    return searches(youtubeRegex(), text);
}

std::optional<QString> LinkPreviewService::extractYouTubeId(const QString& text) {
    const ecma_regex::Subject subject(text);
    const QRegularExpressionMatch match = ecma_regex::matchFrom(youtubeRegex(), subject.view());
    if (!match.hasMatch())
        return std::nullopt;
    // The id is cut from `text` by position, which relies on the subject's view keeping the same
    // offsets as the text.
    return text.mid(match.capturedStart(1), match.capturedLength(1));
}

bool LinkPreviewService::isYouTubeShorts(const QString& text) {
    return searches(youtubeShortsRegex(), text);
}

bool LinkPreviewService::isTwitterUrl(const QString& text) {
    return searches(twitterRegex(), text);
}

bool LinkPreviewService::isFacebookUrl(const QString& text) {
    return searches(facebookRegex(), text);
}

bool LinkPreviewService::isInstagramUrl(const QString& text) {
    return searches(instagramRegex(), text);
}

std::optional<qint64> LinkPreviewService::extractYouTubeStartSeconds(const QString& link) {
    if (!isYouTubeUrl(link))
        return std::nullopt;
    // The recogniser above finds a link anywhere in a text, while strict parsing takes only a
    // well-formed URL, so a link with words around it ends here with nothing.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    std::optional<QString> value = startTimeOf(QUrlQuery(url));
    // The fragment counts only when the query has neither key, as in "youtu.be/<id>#t=1m30s",
    // which gives 90. It is handed over still encoded, so an escaped "&" inside a value does not
    // split it.
    if (!value && !url.fragment().isEmpty())
        value = startTimeOf(QUrlQuery(url.fragment(QUrl::FullyEncoded)));
    if (!value)
        return std::nullopt;
    return parseYouTubeTime(*value);
}

std::optional<qint64> LinkPreviewService::parseYouTubeTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = youtubeTimeRegex().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    qint64 total = 0;
    // The units stand in the order of the pattern's groups. A group that took no part is empty
    // text and converts to 0, so "1h2m3s" adds 3600 + 120 + 3 = 3723 and "2m" adds 0 + 120 + 0.
    // Parts may exceed 59: "90m" is 5400.
    const qint64 units[] = {3600, 60, 1};
    for (int group = 1; group <= 3; ++group) {
        const QString digits = match.captured(group);
        // The length is tested before the conversion and leading zeros count, so "0000000090" has
        // ten digits and gives nothing.
        if (digits.size() > kMaxTimeDigits)
            return std::nullopt;
        total += digits.toLongLong() * units[group - 1];
    }
    if (total <= 0)
        return std::nullopt;
    return total;
}

QString LinkPreviewService::extractFacebookType(const QString& link) {
    // The parts are looked for anywhere in the link and with exact case. The order of the tests
    // below decides when several fit: a link with both "/groups/" and "/videos/" is a "Video".
    const auto holds = [&link](const char* part) { return link.contains(QLatin1String(part)); };
    if (holds("fb.watch") || holds("/videos/") || holds("/watch"))
        return QStringLiteral("Video");
    if (holds("/photos/") || holds("/photo"))
        return QStringLiteral("Photo");
    if (holds("/events/"))
        return QStringLiteral("Event");
    if (holds("/groups/"))
        return QStringLiteral("Group");
    return QStringLiteral("Post");
}

std::optional<QString> LinkPreviewService::extractInstagramType(const QString& link) {
    static const QRegularExpression kind(QStringLiteral("instagram\\.com/(p|reels?|tv)/"));
    const QRegularExpressionMatch match = kind.match(link);
    if (!match.hasMatch())
        return std::nullopt;
    const QString word = match.captured(1);
    if (word.startsWith(QLatin1String("reel")))
        return QStringLiteral("Reel");
    if (word == QLatin1String("tv"))
        return QStringLiteral("IGTV");
    return QStringLiteral("Post");
}

QString LinkPreviewService::stripHtmlTags(const QString& html) {
    // Line breaks and paragraph ends must become newlines before the general tag pattern runs, or
    // it would remove them and join the lines.
    static const QRegularExpression lineBreak(
        QStringLiteral("<br[%1]*/?>").arg(ecma_regex::kSpaceClass.toString()));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(QLatin1String("</p>"), QLatin1String("\n"));
    text.remove(tag);
    const std::pair<const char16_t*, const char16_t*> entities[] = {
        {u"&amp;", u"&"},   {u"&lt;", u"<"},        {u"&gt;", u">"},         {u"&quot;", u"\""},
        {u"&#39;", u"'"}, {u"&mdash;", u"\u2014"}, {u"&ndash;", u"\u2013"},
    };
    // Entities are replaced after the tags are gone, so an escaped "&lt;b&gt;" survives as the
    // visible text "<b>". The result is plain text and may hold angle brackets; entities outside
    // the table stay as written.
    for (const auto& [entity, character] : entities)
        text.replace(QString::fromUtf16(entity), QString::fromUtf16(character));
    return text.trimmed();
}

} // namespace belmiq

/*
 * Turns the download site's text into a checked manifest and decides which of two version strings
 * is later. Parsing is a chain of checks that stops at the first failure, so a manifest is built
 * only once all four fields have passed. The comparison stands apart and takes looser versions
 * than the manifest does, such as a single number or one with a build suffix.
 */
#include "core/services/update_manifest.h"

#include "core/utils/json.h"

#include <QRegularExpression>
#include <QStringList>

namespace belmiq {

namespace {

const QRegularExpression& manifestVersionPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,5}){1,3}\\z"));
    return pattern;
}

const QRegularExpression& sha256Pattern() {
    // Upper-case digits are refused, not converted, so an accepted digest has a single spelling.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}\\z"));
    return pattern;
}

std::optional<QString> manifestText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> manifestSize(const Json& object) {
    const auto it = object.find("size");
    // A number written as 5.0 is a floating-point value in JSON and is refused here.
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    // Unsigned values are compared as unsigned before the cast, because one above the qint64 range
    // could turn negative when converted. 1073741824 passes and 1073741825 does not.
    if (it->is_number_unsigned()) {
        const auto size = it->get<std::uint64_t>();
        if (size < 1 || size > std::uint64_t(UpdateManifest::kMaxSize))
            return std::nullopt;
        return qint64(size);
    }
    const auto size = it->get<std::int64_t>();
    if (size < 1 || size > UpdateManifest::kMaxSize)
        return std::nullopt;
    return size;
}

std::optional<QUrl> manifestInstallerUrl(const Json& object, const QString& downloadHost) {
    const std::optional<QString> text = manifestText(object, "url");
    if (!text)
        return std::nullopt;
    // Strict mode makes a malformed address invalid where the default mode would try to repair it.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("https") ||
        url.host().toLower() != downloadHost.toLower())
        return std::nullopt;
    return url;
}

// The numbers of a version, or none when it is not a dot-separated list of them.
std::optional<QList<qulonglong>> comparableVersionSegments(QString version) {
    // "1.4.0+27" is cut to "1.4.0" before the length limit applies; a text that starts with "+"
    // ends up empty and gives none.
    const qsizetype build = version.indexOf(u'+');
    if (build >= 0)
        version.truncate(build);
    if (version.isEmpty() || version.size() > 32)
        return std::nullopt;
    QList<qulonglong> segments;
    // split keeps empty pieces, so "1..2" and "1." fail the digit check below. A number too large
    // for qulonglong clears ok and fails as well.
    for (const QString& piece : version.split(u'.')) {
        bool ok = false;
        // Digits only: toULongLong would also take a sign or surrounding spaces.
        const bool digits = !piece.isEmpty() &&
                            std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const qulonglong value = piece.toULongLong(&ok);
        if (!digits || !ok)
            return std::nullopt;
        segments.append(value);
    }
    return segments;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::parse(const QString& text, const QString& downloadHost) {
    // Checked before parsing, so an oversized text costs no JSON work.
    if (text.size() > kMaxTextLength)
        return std::nullopt;
    Json document;
    try {
        document = parseJson(text.toUtf8());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!document.is_object())
        return std::nullopt;

    const std::optional<QString> version = manifestText(document, "version");
    if (!version || !manifestVersionPattern().match(*version).hasMatch())
        return std::nullopt;
    const std::optional<QString> sha256 = manifestText(document, "sha256");
    if (!sha256 || !sha256Pattern().match(*sha256).hasMatch())
        return std::nullopt;
    const std::optional<qint64> size = manifestSize(document);
    if (!size)
        return std::nullopt;
    const std::optional<QUrl> url = manifestInstallerUrl(document, downloadHost);
    if (!url)
        return std::nullopt;
    return UpdateManifest{*version, *url, *sha256, *size};
}

bool isNewerVersion(const QString& candidate, const QString& current) {
    // "ours" holds the candidate's numbers and "theirs" the current version's.
    const std::optional<QList<qulonglong>> ours = comparableVersionSegments(candidate);
    const std::optional<QList<qulonglong>> theirs = comparableVersionSegments(current);
    if (!ours || !theirs)
        return false;
    const qsizetype length = std::max(ours->size(), theirs->size());
    // The first difference decides, by number and not by text: "1.10" is newer than "1.9" because
    // 10 > 9. Past the end of the shorter list value() supplies 0, so "1.2" and "1.2.0" are equal
    // and neither is newer.
    for (qsizetype i = 0; i < length; ++i) {
        const qulonglong a = ours->value(i, 0);
        const qulonglong b = theirs->value(i, 0);
        if (a != b)
            return a > b;
    }
    return false;
}

} // namespace belmiq

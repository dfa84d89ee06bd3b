#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace belmiq {

// The newest directly installable version as the download site describes it. Only parse()
// builds one, so every field has passed its checks.
struct UpdateManifest {
    QString version; // 2 to 4 dot-separated groups of 1 to 5 digits
    QUrl url;        // https on the download host
    QString sha256;  // 64 lower-case hexadecimal digits
    qint64 size = 0; // bytes, 1 to 2^30

    static constexpr qint64 kMaxSize = qint64(1) << 30;
    static constexpr qsizetype kMaxTextLength = 4096;

    // None for a text that is too long, not a JSON object, or breaks any field's rule. The
    // installer must be served over https by `downloadHost` itself (no subdomain).
    static std::optional<UpdateManifest> parse(const QString& text, const QString& downloadHost);

    bool operator==(const UpdateManifest&) const = default;
};

// Whether `candidate` is a later version than `current`, comparing dot-separated numbers
// (missing ones count as 0). A version that is not such a list is never newer nor older; a
// build suffix ("+...") is not part of the version and is left out first.
bool isNewerVersion(const QString& candidate, const QString& current);

} // namespace belmiq

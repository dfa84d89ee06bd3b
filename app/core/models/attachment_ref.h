#pragma once

#include "core/utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace belmiq {

// The reference to an attachment that travels inside a sealed direct-message body.
struct AttachmentRef {
    std::optional<QString> k;   // the attachment's key reference
    std::optional<QString> url; // where the file lies
    QString n;                  // file name
    QString m = QStringLiteral("application/octet-stream");
    qint64 s = 0;               // size in bytes
    std::optional<QString> fk;  // the sealed file's key
    qint64 alg = 1;
    std::optional<qint64> w;
    std::optional<qint64> h;
    std::optional<double> dur;  // play time
    std::shared_ptr<const AttachmentRef> poster; // a video's poster picture

    // Throws JsonFormatError on a value of the wrong type.
    static AttachmentRef fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const AttachmentRef&) const = default;
};

} // namespace belmiq

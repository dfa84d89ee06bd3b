#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace belmiq::devserver {

// A multipart/form-data body: its text fields and its file part, if any.
struct MultipartBody {
    struct File {
        QString fileName;
        QString contentType;
        QByteArray bytes;
    };

    QList<std::pair<QString, QString>> fields;
    std::optional<File> file;

    // None when the content type carries no boundary or the body does not follow it.
    static std::optional<MultipartBody> parse(const QByteArray& contentType, const QByteArray& body);
};

} // namespace belmiq::devserver

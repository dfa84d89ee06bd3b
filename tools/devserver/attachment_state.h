#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace belmiq::devserver {

// The files uploaded to channels, served at "/attachments/" + key.
struct AttachmentState {
    struct File {
        QByteArray bytes;
        QByteArray contentType;
        QString channelId;
        QString fileName; // as the client named the upload
    };

    QHash<QString, File> files;
    qint64 nextId = 1;
    // The error text of a 400 for every upload while set.
    std::optional<QString> refusal;
};

} // namespace belmiq::devserver

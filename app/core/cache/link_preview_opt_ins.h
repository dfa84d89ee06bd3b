#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace belmiq {

// The messages of encrypted conversations whose link preview the user chose to see: a preview
// fetch tells a third party which link was shared, so it waits for that choice. Kept in
// memory for the process, and forgotten when encryption locks: the previews open then close.
class LinkPreviewOptIns : public QObject {
    Q_OBJECT
public:
    static LinkPreviewOptIns& instance();

    bool contains(const QString& messageId) const { return _messageIds.contains(messageId); }
    void add(const QString& messageId) { _messageIds.insert(messageId); }
    void clear();

signals:
    void cleared();

private:
    QSet<QString> _messageIds;
};

void clearLinkPreviewOptIns();

} // namespace belmiq

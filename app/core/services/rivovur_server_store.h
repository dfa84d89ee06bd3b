#pragma once

#include "core/models/rivovur_bookmark.h"

#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// The self-hosted servers bookmarked on this device, in list order, persisted in the
// preferences under "rivovur_servers" (and the last selection under "rivovur_last_selected").
// Read once, then answered from memory; every change replaces the list in memory first, so a
// failed write costs nothing but persistence. Positions always equal the list index.
class RivovurServerStore {
public:
    static RivovurServerStore& instance();
    // Not owning; nullptr restores the process's store.
    static void setInstance(RivovurServerStore* store);

    // The canonical form of a server address: scheme (https when none is typed), host and a
    // non-default port; "" when the text names no host.
    static QString normalizeUrl(const QString& address);

    QList<RivovurBookmark> list();
    QList<Server> servers();
    std::optional<RivovurBookmark> byUrl(const QString& url);
    std::optional<RivovurBookmark> byServerId(const QString& serverId);

    // Adds the bookmark, or merges it into the one of the same URL: ids and the name only when
    // non-empty, the icon, user name and last channel whenever given. The position is kept.
    void upsert(const RivovurBookmark& bookmark);
    void remove(const QString& url);
    // Forgets which account used the server.
    void clearAccountState(const QString& url);

    std::optional<QString> lastSelectedUrl();
    void setLastSelected(const QString& url);

private:
    void persist(QList<RivovurBookmark> bookmarks);

    std::optional<QList<RivovurBookmark>> _bookmarks; // none until read
};

} // namespace belmiq

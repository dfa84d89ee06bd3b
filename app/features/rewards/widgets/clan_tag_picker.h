#pragma once

#include "core/models/server.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// Where users choose which of their communities' clan tags they wear, or none, and whether that
// clan's banner flies behind their name. A choice shows at once and goes back when the server
// refuses it.
class ClanTagPicker : public QWidget {
    Q_OBJECT
public:
    // Both from the user's own profile: the community whose tag is worn, and whether the user
    // hides the clan banner.
    ClanTagPicker(std::optional<QString> wornServerId, bool bannerHidden, QWidget* parent = nullptr);

    // The communities whose tag can be worn, in server list order.
    QList<Server> candidates() const;
    // The worn community when it is a candidate.
    std::optional<QString> shownWornId() const;
    bool bannerShown() const { return _bannerShown; }
    bool isBusy() const { return _busy; }
    bool failed() const { return _failed; }

    // Each completes when its outcome is on screen.
    QCoro::Task<> choose(std::optional<QString> serverId);
    QCoro::Task<> setBannerShown(bool shown);

private:
    void rebuild();
    void fillBody();
    QWidget* option(const QString& name, const std::optional<Server>& server, bool selected);

    std::optional<QString> _wornId;
    bool _bannerShown;
    bool _busy = false;
    bool _failed = false;
    std::optional<QString> _failureKey;
    QWidget* _body = nullptr;
};

} // namespace belmiq

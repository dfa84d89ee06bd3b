#pragma once

#include "core/services/activity/game_names.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

namespace belmiq {

// The user's own games, in the preference "game_library_v1": games added by process
// ({"added": {process key: name}}) and games not to share ({"hidden": [name keys]}).
class GameLibrary : public QObject {
    Q_OBJECT
public:
    static GameLibrary& instance();
    // Not owning; nullptr restores the app's library.
    static void setInstance(GameLibrary* library);

    using QObject::QObject;

    // Reads the preference once; a broken one gives an empty library.
    void load();

    std::optional<GameAddRefusal> add(const QString& process, const QString& name);
    void remove(const QString& process);
    void setShared(const QString& name, bool shared);

    bool isHidden(const QString& name) const { return _hidden.contains(gameNameKey(name)); }
    std::optional<QString> nameFor(const QString& processKey) const;
    const QHash<QString, QString>& added() const { return _added; }
    // Rises by one at every save.
    int revision() const { return _revision; }

signals:
    void revisionChanged(int revision);

private:
    void read();
    void save();

    bool _loaded = false;
    QHash<QString, QString> _added;
    QSet<QString> _hidden;
    int _revision = 0;
};

} // namespace belmiq

#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace belmiq {

// A game known by its process: its name and, when the list has one, an image address.
struct KnownGame {
    std::optional<QString> icon;
    QString name;
    bool operator==(const KnownGame&) const = default;
};

// The games the app knows by process key, shipped as the asset "game_allowlist.json":
// {"games": {process key: {"name", "icon"}}, "art": {game name: image address}}.
class GameAllowlist {
public:
    // Over the application's asset.
    static GameAllowlist& instance();
    // Not owning; nullptr restores the application's list.
    static void setInstance(GameAllowlist* allowlist);
    static QString assetPath();

    explicit GameAllowlist(QString path);

    // Reads the file once; a broken file leaves the tables empty for good.
    void load();

    std::optional<KnownGame> gameFor(const QString& processKey) const;
    // Empty before loading.
    const QHash<QString, KnownGame>& games() const { return _games; }
    std::optional<QString> artFor(const QString& gameName) const;

private:
    void read();

    QString _path;
    bool _loaded = false;
    QHash<QString, KnownGame> _games;
    QHash<QString, QString> _art;
};

} // namespace belmiq

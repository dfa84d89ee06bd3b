#include "core/services/activity/game_allowlist.h"

#include "core/services/activity/game_names.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace belmiq {

namespace {

GameAllowlist*& installedAllowlist() {
    static GameAllowlist* installed = nullptr;
    return installed;
}

// The member as text; absent or null gives none, another type fails the read.
std::optional<QString> optionalAllowlistText(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return jsonToQString(*found);
}

const Json& allowlistSection(const Json& document, const char* key) {
    static const Json empty = Json::object();
    const auto found = document.find(key);
    if (found == document.end() || found->is_null())
        return empty;
    if (!found->is_object())
        throw JsonFormatError(std::string("\"") + key + "\" is not an object");
    return *found;
}

} // namespace

GameAllowlist& GameAllowlist::instance() {
    static GameAllowlist shipped(assetPath());
    return installedAllowlist() ? *installedAllowlist() : shipped;
}

void GameAllowlist::setInstance(GameAllowlist* allowlist) {
    installedAllowlist() = allowlist;
}

QString GameAllowlist::assetPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/game_allowlist.json"));
}

GameAllowlist::GameAllowlist(QString path) : _path(std::move(path)) {}

void GameAllowlist::load() {
    if (_loaded)
        return;
    _loaded = true;
    try {
        read();
    } catch (const std::exception& error) {
        _games.clear();
        _art.clear();
        debugPrint(QStringLiteral("GameAllowlist: failed to load: ") + errorText(error));
    }
}

void GameAllowlist::read() {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const Json document = parseJson(file.readAll());
    if (!document.is_object())
        throw JsonFormatError("the allowlist is not an object");
    for (const auto& [key, game] : allowlistSection(document, "games").items()) {
        if (!game.is_object())
            throw JsonFormatError("the game \"" + key + "\" is not an object");
        const QString written = QString::fromStdString(key);
        KnownGame known{optionalAllowlistText(game, "icon"), optionalAllowlistText(game, "name").value_or(written)};
        if (known.icon && !known.icon->isEmpty())
            _art.insert(gameNameKey(known.name), *known.icon);
        _games.insert(written.toLower(), std::move(known));
    }
    for (const auto& [name, image] : allowlistSection(document, "art").items()) {
        const QString address = jsonToQString(image);
        if (!address.isEmpty())
            _art.insert(gameNameKey(QString::fromStdString(name)), address);
    }
}

std::optional<KnownGame> GameAllowlist::gameFor(const QString& processKey) const {
    const auto found = _games.constFind(processKey);
    return found == _games.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<QString> GameAllowlist::artFor(const QString& gameName) const {
    const auto found = _art.constFind(gameNameKey(gameName));
    return found == _art.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace belmiq

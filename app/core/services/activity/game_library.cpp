#include "core/services/activity/game_library.h"

#include "core/utils/debug_print.h"
#include "core/utils/json.h"
#include "core/utils/preferences.h"

#include <algorithm>

namespace belmiq {

namespace {

const QString kGameLibraryKey = QStringLiteral("game_library_v1");

GameLibrary*& installedGameLibrary() {
    static GameLibrary* installed = nullptr;
    return installed;
}

} // namespace

GameLibrary& GameLibrary::instance() {
    static GameLibrary app;
    return installedGameLibrary() ? *installedGameLibrary() : app;
}

void GameLibrary::setInstance(GameLibrary* library) {
    installedGameLibrary() = library;
}

void GameLibrary::load() {
    if (_loaded)
        return;
    _loaded = true;
    try {
        read();
    } catch (const std::exception& error) {
        _added.clear();
        _hidden.clear();
        debugPrint(QStringLiteral("GameLibrary: failed to load: ") + errorText(error));
    }
}

void GameLibrary::read() {
    const QString text = Preferences::instance().getString(kGameLibraryKey).value_or(QString());
    if (text.isEmpty())
        return;
    const Json stored = parseJson(text.toUtf8());
    if (!stored.is_object())
        throw JsonFormatError("the game library is not an object");
    if (const auto added = stored.find("added"); added != stored.end() && added->is_object()) {
        for (const auto& [process, name] : added->items()) {
            const QString key = QString::fromStdString(process);
            const QString clean = sanitizeGameName(jsonToQString(name));
            if (!key.isEmpty() && !clean.isEmpty())
                _added.insert(key, clean);
        }
    }
    if (const auto hidden = stored.find("hidden"); hidden != stored.end() && hidden->is_array()) {
        for (const Json& name : *hidden) {
            const QString key = gameNameKey(jsonToQString(name));
            if (!key.isEmpty())
                _hidden.insert(key);
        }
    }
}

void GameLibrary::save() {
    emit revisionChanged(++_revision);
    Json added = Json::object();
    for (auto it = _added.cbegin(); it != _added.cend(); ++it)
        added[it.key().toStdString()] = it.value();
    QStringList hidden(_hidden.cbegin(), _hidden.cend());
    std::sort(hidden.begin(), hidden.end());
    Json hiddenJson = Json::array();
    for (const QString& name : hidden)
        hiddenJson.push_back(name);
    const Json stored{{"added", added}, {"hidden", hiddenJson}};
    if (!Preferences::instance().setString(kGameLibraryKey, QString::fromUtf8(serializeJson(stored))))
        debugPrint(QStringLiteral("GameLibrary: failed to save: the preferences file cannot be written"));
}

std::optional<GameAddRefusal> GameLibrary::add(const QString& process, const QString& name) {
    load();
    const QString key = normalizeProcessName(process);
    const QString clean = sanitizeGameName(name);
    if (const auto refusal = checkGameAddition(_added.contains(key), clean, key))
        return refusal;
    _added.insert(key, clean);
    _hidden.remove(gameNameKey(clean));
    save();
    return std::nullopt;
}

void GameLibrary::remove(const QString& process) {
    load();
    const std::optional<QString> removed = nameFor(normalizeProcessName(process));
    if (removed) {
        _added.remove(normalizeProcessName(process));
        _hidden.remove(gameNameKey(*removed));
    }
    save();
}

void GameLibrary::setShared(const QString& name, bool shared) {
    load();
    const QString key = gameNameKey(name);
    if (key.isEmpty())
        return;
    if (shared)
        _hidden.remove(key);
    else
        _hidden.insert(key);
    save();
}

std::optional<QString> GameLibrary::nameFor(const QString& processKey) const {
    const auto found = _added.constFind(processKey);
    return found == _added.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace belmiq

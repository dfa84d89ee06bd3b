#include "core/utils/preferences.h"

#include "core/utils/debug_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace belmiq {

namespace {

Preferences* installedPreferences = nullptr;

constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::string keyOf(const QString& key) {
    return key.toStdString();
}

} // namespace

Preferences& Preferences::instance() {
    if (installedPreferences)
        return *installedPreferences;
    static Preferences app(defaultFilePath());
    return app;
}

void Preferences::setInstance(Preferences* preferences) {
    installedPreferences = preferences;
}

QString Preferences::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.json"));
}

Preferences::Preferences(QString filePath, QObject* parent) : QObject(parent), _filePath(std::move(filePath)) {
    try {
        _values = readFile();
    } catch (const PreferencesError& error) {
        debugPrint(QStringLiteral("[prefs] starting empty: ") + errorText(error));
    }
}

Json Preferences::readFile() const {
    QFile file(_filePath);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError("cannot read " + _filePath.toStdString() + ": " + file.errorString().toStdString());
    try {
        Json values = parseJson(file.readAll());
        if (!values.is_object())
            throw JsonFormatError("not a JSON object");
        return values;
    } catch (const JsonFormatError& error) {
        throw PreferencesError("malformed " + _filePath.toStdString() + ": " + error.what());
    }
}

bool Preferences::writeFile(const Json& values) const {
    const QFileInfo info(_filePath);
    if (!info.dir().exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        QFile::setPermissions(info.absolutePath(), privateFolder);
    }
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        debugPrint(QStringLiteral("[prefs] cannot write ") + _filePath + QStringLiteral(": ") + file.errorString());
        return false;
    }
    const std::string text = values.dump(2);
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        debugPrint(QStringLiteral("[prefs] cannot write ") + _filePath + QStringLiteral(": ") + file.errorString());
        return false;
    }
    QFile::setPermissions(_filePath, privateFile);
    return true;
}

const Json* Preferences::find(const QString& key) const {
    const auto it = _values.find(keyOf(key));
    return it == _values.end() ? nullptr : &*it;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return jsonToQString(*value);
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<qint64>();
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_number_float())
        return std::nullopt;
    return value->get<double>();
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    const Json* value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    QStringList list;
    for (const Json& element : *value) {
        if (!element.is_string())
            return std::nullopt;
        list.append(jsonToQString(element));
    }
    return list;
}

bool Preferences::contains(const QString& key) const {
    return find(key) != nullptr;
}

QStringList Preferences::keys() const {
    QStringList result;
    for (const auto& [key, value] : _values.items())
        result.append(QString::fromStdString(key));
    return result;
}

bool Preferences::setString(const QString& key, const QString& value) {
    return store(key, Json(value));
}

bool Preferences::setBool(const QString& key, bool value) {
    return store(key, Json(value));
}

bool Preferences::setInt(const QString& key, qint64 value) {
    return store(key, Json(value));
}

bool Preferences::setDouble(const QString& key, double value) {
    return store(key, Json(value));
}

bool Preferences::setStringList(const QString& key, const QStringList& value) {
    Json list = Json::array();
    for (const QString& element : value)
        list.push_back(element);
    return store(key, std::move(list));
}

bool Preferences::store(const QString& key, Json value) {
    Json next = _values;
    next[keyOf(key)] = std::move(value);
    if (!writeFile(next))
        return false;
    _values = std::move(next);
    emit changed(key);
    return true;
}

bool Preferences::remove(const QString& key) {
    if (!contains(key))
        return true;
    Json next = _values;
    next.erase(keyOf(key));
    if (!writeFile(next))
        return false;
    _values = std::move(next);
    emit changed(key);
    return true;
}

void Preferences::reload() {
    Json fresh = readFile();
    QStringList changedKeys;
    for (const auto& [key, value] : fresh.items()) {
        const auto old = _values.find(key);
        if (old == _values.end() || old->type() != value.type() || *old != value)
            changedKeys.append(QString::fromStdString(key));
    }
    for (const auto& [key, value] : _values.items())
        if (!fresh.contains(key))
            changedKeys.append(QString::fromStdString(key));
    _values = std::move(fresh);
    for (const QString& key : changedKeys)
        emit changed(key);
}

QString Preferences::namespacedKey(const QString& key, const QString& serverNamespace) {
    return serverNamespace.isEmpty() ? key : key + QLatin1Char('@') + serverNamespace;
}

} // namespace belmiq

/*
 * Keeps a JSON object of settings in memory per file and saves it through a PreferencesWriter. The
 * setters meet in apply(), which changes memory, queues one write for the event loop and emits
 * changed(). Once the writer reports failure, a change is written on the spot and kept only if
 * that worked. Before a file is read, the live stores of the same path are flushed, so the
 * constructor and reload() do not miss what another store still holds.
 */
#include "core/utils/preferences.h"

#include "core/utils/debug_print.h"
#include "core/utils/platform/app_exit.h"
#include "core/utils/preferences_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>
#include <memory>

namespace belmiq {

namespace {

Preferences* installedPreferences = nullptr;

// The stores alive in this process, so that reading a file first writes what another store
// of the same file still holds back. Stores live on the interface thread. Never destroyed:
// the process's own stores go among the static destructors, in no known order.
QList<Preferences*>& liveStores() {
    static auto* stores = new QList<Preferences*>;
    return *stores;
}

void flushStoresOf(const QString& filePath) {
    // Stores are matched by the path text alone, so two spellings of one path count as two files.
    for (Preferences* store : liveStores())
        if (store->filePath() == filePath)
            store->flush();
}

QString appDataFilePath(const QString& fileName) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(fileName);
}

std::string keyOf(const QString& key) {
    return key.toStdString();
}

} // namespace

Preferences& Preferences::instance() {
    if (installedPreferences)
        return *installedPreferences;
    return processStore(QStringLiteral("preferences.json"));
}

Preferences& Preferences::processStore(const QString& fileName) {
    return storeAt(appDataFilePath(fileName));
}

Preferences& Preferences::companionStore(const QString& fileName) {
    // The folder is that of the store in force, so an installed store with a file elsewhere takes
    // its companions along.
    return storeAt(QFileInfo(instance().filePath()).dir().filePath(fileName));
}

Preferences& Preferences::storeAt(const QString& filePath) {
    static std::map<QString, std::unique_ptr<Preferences>> stores;
    // The lookup inserts an empty pointer for a new path, which marks the first use. Entries are
    // not removed again, so the returned references stay valid.
    std::unique_ptr<Preferences>& store = stores[filePath];
    if (!store) {
        store = std::make_unique<Preferences>(filePath);
        // The app ends without running static destructors.
        addExitFlush([raw = store.get()] { raw->flush(); });
    }
    return *store;
}

void Preferences::setInstance(Preferences* preferences) {
    // Not owning, and the destructor does not clear it: replace it or set nullptr before the
    // installed store is destroyed, because instance() hands it out by reference.
    installedPreferences = preferences;
}

QString Preferences::defaultFilePath() {
    return appDataFilePath(QStringLiteral("preferences.json"));
}

Preferences::Preferences(QString filePath, QObject* parent)
    : QObject(parent), _filePath(std::move(filePath)),
      _writer(std::make_unique<PreferencesWriter>(_filePath, [this](const QString& reason) {
          // Queued on this object, so the message is printed from its own thread's event loop and
          // is dropped if the store is destroyed first.
          QMetaObject::invokeMethod(
              this, [this, reason] { debugPrint(QStringLiteral("[prefs] cannot write ") + _filePath + QStringLiteral(": ") + reason); },
              Qt::QueuedConnection);
      })) {
    // Without this the store would start from old values and later write them back over the other
    // store's changes.
    flushStoresOf(_filePath);
    try {
        _values = readFile();
    } catch (const PreferencesError& error) {
        debugPrint(QStringLiteral("[prefs] starting empty: ") + errorText(error));
        moveUnreadableFileAside();
    }
    liveStores().append(this);
}

Preferences::~Preferences() {
    // The flush follows while _writer still exists. It takes along changes whose queued submit
    // would no longer be delivered once this object is gone.
    liveStores().removeOne(this);
    flush();
}

Json Preferences::readFile() const {
    QFile file(_filePath);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError("cannot read " + _filePath.toStdString() + ": " + file.errorString().toStdString());
    try {
        Json values = parseJson(file.readAll());
        // Valid JSON such as "[1]" is refused too, since the lookups by key need an object. The
        // error is caught right below and leaves as a PreferencesError that names the file.
        if (!values.is_object())
            throw JsonFormatError("not a JSON object");
        return values;
    } catch (const JsonFormatError& error) {
        throw PreferencesError("malformed " + _filePath.toStdString() + ": " + error.what());
    }
}

// Kept for the user or a later version to recover from, instead of being replaced by the
// first write of the empty store.
void Preferences::moveUnreadableFileAside() const {
    const QString aside = _filePath + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    if (QFile::rename(_filePath, aside))
        debugPrint(QStringLiteral("[prefs] kept the unreadable file as ") + aside);
    else
        debugPrint(QStringLiteral("[prefs] cannot move the unreadable file aside: ") + _filePath);
}

// The pointer reaches into _values and holds only until the next change or reload. A null one
// means the key is absent; the typed getters treat a value of another type the same way.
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
    // Numbers keep their kind: a value stored as 3 is read by getInt only, one stored as 3.0 by
    // getDouble only.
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
        // One element of another type voids the whole list rather than being skipped.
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
    return apply(key, Json(value));
}

bool Preferences::setBool(const QString& key, bool value) {
    return apply(key, Json(value));
}

bool Preferences::setInt(const QString& key, qint64 value) {
    return apply(key, Json(value));
}

bool Preferences::setDouble(const QString& key, double value) {
    return apply(key, Json(value));
}

bool Preferences::setStringList(const QString& key, const QStringList& value) {
    Json list = Json::array();
    for (const QString& element : value)
        list.push_back(element);
    return apply(key, std::move(list));
}

bool Preferences::apply(const QString& key, std::optional<Json> value) {
    if (_writer->failing()) {
        // The file could not be written last time: try this change now and say whether it held.
        Json next = _values;
        if (value)
            next[keyOf(key)] = std::move(*value);
        else
            next.erase(keyOf(key));
        // The copy already holds the changes waiting for a submit, so the queued call has nothing
        // to add; with the flag cleared it returns without writing.
        _writeScheduled = false;
        // On failure memory keeps the old value and no signal goes out, so the caller's false
        // matches what a getter returns.
        if (!_writer->writeNow(next))
            return false;
        _values = std::move(next);
    } else {
        if (value)
            _values[keyOf(key)] = std::move(*value);
        else
            _values.erase(keyOf(key));
        // On this path the true returned below means accepted in memory, not saved. A write that
        // fails later shows up in failing() at the next change.
        scheduleWrite();
    }
    // Sent after the value is in place, so a listener that reads the key gets the new one; setting
    // an equal value signals as well.
    emit changed(key);
    return true;
}

bool Preferences::remove(const QString& key) {
    // Removing an absent key succeeds without a write or a signal.
    if (!contains(key))
        return true;
    return apply(key, std::nullopt);
}

void Preferences::scheduleWrite() {
    // Ten changes in a row queue a single submit, which sends the values as they stand when it
    // runs.
    if (_writeScheduled)
        return;
    _writeScheduled = true;
    QMetaObject::invokeMethod(this, &Preferences::submitScheduled, Qt::QueuedConnection);
}

void Preferences::submitScheduled() {
    // A flush or a direct write may have cleared the flag before the queued call arrives.
    if (!_writeScheduled)
        return;
    _writeScheduled = false;
    _writer->submit(_values);
}

bool Preferences::flush() {
    // Changes not yet submitted must reach the writer first, or its flush would miss them.
    submitScheduled();
    return _writer->flush();
}

void Preferences::reload() {
    flushStoresOf(_filePath);
    // A PreferencesError leaves from here before _values is touched, so a failed reload keeps the
    // old values; the constructor starts empty instead.
    Json fresh = readFile();
    QStringList changedKeys;
    for (const auto& [key, value] : fresh.items()) {
        const auto old = _values.find(key);
        // The types are compared as well because the JSON library holds 1 and 1.0 equal, while
        // getInt and getDouble tell them apart.
        if (old == _values.end() || old->type() != value.type() || *old != value)
            changedKeys.append(QString::fromStdString(key));
    }
    for (const auto& [key, value] : _values.items())
        if (!fresh.contains(key))
            changedKeys.append(QString::fromStdString(key));
    // All values are swapped in before the first signal, so a listener to one key sees the others
    // renewed too.
    _values = std::move(fresh);
    for (const QString& key : changedKeys)
        emit changed(key);
}

QString Preferences::namespacedKey(const QString& key, const QString& serverNamespace) {
    // "theme" with the namespace "a" gives "theme@a"; an empty namespace leaves the key as it is.
    return serverNamespace.isEmpty() ? key : key + QLatin1Char('@') + serverNamespace;
}

} // namespace belmiq

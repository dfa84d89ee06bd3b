/*
 * Keeps every setting as a preference entry and moves long values into files of their own. Writes
 * go through put(), which picks the place by length, while get() reads the entry first and follows
 * its marker to the file. The entry decides where a value lives, so a file is read only when the
 * marker points to it. That is why a file is written before its marker, and dropped only after the
 * entry has changed.
 */
#include "core/services/device_settings_store.h"

#include "core/utils/preferences.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace belmiq {

const QString DeviceSettingsStore::kBlobMarker = QStringLiteral("belmiq-blob:v1");
const QString DeviceSettingsStore::kKeyPrefix = QStringLiteral("setting.");

FileDeviceSettingsBlobs::FileDeviceSettingsBlobs(QString folder)
    : _folder(std::move(folder)) {}

const QString DeviceSettingsStore::kBlobNamesMovedKey = QStringLiteral("device_settings_blob_names_v2");

// Works on the UTF-8 bytes, so one character can give several escapes: "A/b" becomes "%41%2Fb" and
// "é" becomes "%C3%A9". "%" is escaped as well, which keeps the mapping one-to-one.
QString FileDeviceSettingsBlobs::fileKey(const QString& key) {
    QString name;
    for (const char byte : key.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (kept)
            name += QLatin1Char(char(c));
        else
            name += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return name;
}

QString FileDeviceSettingsBlobs::legacyFileKey(const QString& key) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.\\-]"));
    QString name = key;
    name.replace(unsafe, QStringLiteral("_"));
    return name;
}

QString FileDeviceSettingsBlobs::filePath(const QString& key) const {
    return QDir(_folder).filePath(fileKey(key) + QStringLiteral(".txt"));
}

int FileDeviceSettingsBlobs::moveLegacyFiles(const QStringList& blobKeys) {
    // Groups the keys by their older name: "a/b" and "a:b" both claim "a_b", so that group has two
    // entries and is passed over below.
    QHash<QString, QStringList> claimants;
    for (const QString& key : blobKeys)
        claimants[legacyFileKey(key)].append(key);
    int moved = 0;
    for (auto it = claimants.cbegin(); it != claimants.cend(); ++it) {
        const QString legacy = QDir(_folder).filePath(it.key() + QStringLiteral(".txt"));
        // Keys spelled the same under both namings need no move, and a key that already has a file
        // under its own name keeps it, so a rename does not replace a value.
        if (it.value().size() != 1 || fileKey(it.value().first()) == it.key() || !QFile::exists(legacy) ||
            QFile::exists(filePath(it.value().first())))
            continue;
        if (QFile::rename(legacy, filePath(it.value().first())))
            ++moved;
    }
    return moved;
}

std::optional<QString> FileDeviceSettingsBlobs::read(const QString& key) {
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool FileDeviceSettingsBlobs::write(const QString& key, const QString& value) {
    if (!QDir().mkpath(_folder))
        return false;
    // Written beside the target and renamed onto it, so a reader never sees half a file.
    QSaveFile file(filePath(key));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result is not looked at here because QSaveFile remembers a failed write: commit() then
    // returns false and leaves the earlier file as it was.
    file.write(value.toUtf8());
    return file.commit();
}

void FileDeviceSettingsBlobs::remove(const QString& key) {
    QFile::remove(filePath(key));
}

namespace {
DeviceSettingsStore* installedDeviceSettingsStore = nullptr;
} // namespace

void DeviceSettingsStore::setInstance(DeviceSettingsStore* store) {
    installedDeviceSettingsStore = store;
}

DeviceSettingsStore& DeviceSettingsStore::instance() {
    if (installedDeviceSettingsStore)
        return *installedDeviceSettingsStore;
    static DeviceSettingsStore store(
        nullptr,
        std::make_unique<FileDeviceSettingsBlobs>(
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("device_settings"))));
    return store;
}

DeviceSettingsStore::DeviceSettingsStore(Preferences* preferences, std::unique_ptr<DeviceSettingsBlobs> blobs)
    : _preferences(preferences)
    , _blobs(std::move(blobs)) {}

Preferences& DeviceSettingsStore::preferences() const {
    // Looked up on each call, so a store built without preferences follows a later change of the
    // current instance.
    return _preferences ? *_preferences : Preferences::instance();
}

std::optional<QString> DeviceSettingsStore::get(const QString& key) {
    const auto stored = preferences().getString(kKeyPrefix + key);
    // A marker whose file cannot be read gives no value, although has() still answers true for the
    // key.
    if (stored == kBlobMarker)
        return _blobs->read(key);
    return stored;
}

bool DeviceSettingsStore::has(const QString& key) const {
    return preferences().getString(kKeyPrefix + key).has_value();
}

bool DeviceSettingsStore::set(const QString& key, const QString& value) {
    return put(key, value);
}

bool DeviceSettingsStore::setMany(const QList<std::pair<QString, QString>>& entries) {
    bool allStored = true;
    // put() stands before the &&, so one failed entry does not keep the later ones from being
    // tried.
    for (const auto& [key, value] : entries)
        allStored = put(key, value) && allStored;
    return allStored;
}

bool DeviceSettingsStore::remove(const QString& key) {
    const bool heldBlob = preferences().getString(kKeyPrefix + key) == kBlobMarker;
    // The entry goes first: if it cannot be removed, the file stays too and the marker still leads
    // to a value.
    preferences().remove(kKeyPrefix + key);
    if (preferences().contains(kKeyPrefix + key))
        return false;
    if (heldBlob)
        _blobs->remove(key);
    return true;
}

QHash<QString, QString> DeviceSettingsStore::all() const {
    QHash<QString, QString> values;
    for (const QString& prefKey : preferences().keys()) {
        if (!prefKey.startsWith(kKeyPrefix))
            continue;
        const auto value = preferences().getString(prefKey);
        // Values held in files are left out of the result; get() fetches those one by one.
        if (value && *value != kBlobMarker)
            values.insert(prefKey.mid(kKeyPrefix.size()), *value);
    }
    return values;
}

void DeviceSettingsStore::moveLegacyBlobFilesOnce() {
    if (preferences().getBool(kBlobNamesMovedKey).value_or(false))
        return;
    QStringList blobKeys;
    for (const QString& prefKey : preferences().keys())
        if (prefKey.startsWith(kKeyPrefix) && preferences().getString(prefKey) == kBlobMarker)
            blobKeys.append(prefKey.mid(kKeyPrefix.size()));
    _blobs->moveLegacyFiles(blobKeys);
    preferences().setBool(kBlobNamesMovedKey, true);
}

int DeviceSettingsStore::moveLargeValuesOut() {
    // Must come before the loop: a long value of "a_b" would otherwise be written to "a_b.txt"
    // over the older file of "a/b", before that one had moved to its own name.
    moveLegacyBlobFilesOnce();
    int moved = 0;
    const QStringList keys = preferences().keys();
    for (const QString& prefKey : keys) {
        if (!prefKey.startsWith(kKeyPrefix))
            continue;
        const auto value = preferences().getString(prefKey);
        if (!value || *value == kBlobMarker || value->size() <= kInlineLimit)
            continue;
        // When the file cannot be written, the && skips the marker and the entry keeps its full
        // value.
        if (_blobs->write(prefKey.mid(kKeyPrefix.size()), *value) && preferences().setString(prefKey, kBlobMarker))
            ++moved;
    }
    return moved;
}

bool DeviceSettingsStore::put(const QString& key, const QString& value) {
    const QString prefKey = kKeyPrefix + key;
    const bool heldBlob = preferences().getString(prefKey) == kBlobMarker;
    // A length of exactly 8192 stays inline and 8193 goes to a file. If the file cannot be
    // written, the value falls through to the inline entry. An entry that already holds the marker
    // needs no second write.
    if (value.size() > kInlineLimit && _blobs->write(key, value))
        return heldBlob || preferences().setString(prefKey, kBlobMarker);
    const bool stored = preferences().setString(prefKey, value);
    // Removed only once the inline value has replaced the marker; a failed setString() would
    // otherwise leave a marker with no file behind it.
    if (stored && heldBlob)
        _blobs->remove(key);
    return stored;
}

} // namespace belmiq

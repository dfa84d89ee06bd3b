#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace belmiq {

class Preferences;

// Where values too long for a preference entry live: one text file per setting.
class DeviceSettingsBlobs {
public:
    virtual ~DeviceSettingsBlobs() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Files written under the older, lossy naming move to their key's own name; returns how
    // many moved. A legacy file that several keys claim is left where it is: whose value it
    // holds cannot be told.
    virtual int moveLegacyFiles(const QStringList& blobKeys) = 0;
};

class FileDeviceSettingsBlobs : public DeviceSettingsBlobs {
public:
    explicit FileDeviceSettingsBlobs(QString folder);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    int moveLegacyFiles(const QStringList& blobKeys) override;

    // "<folder>/<file key>.txt". The file key spells A-Z and every character other than a-z,
    // 0-9, "_", "." and "-" as "%" and the hexadecimal UTF-8 bytes, so two keys never share
    // a file, even on a file system that ignores letter case.
    QString filePath(const QString& key) const;
    static QString fileKey(const QString& key);
    // The older naming, with every unsafe character as "_".
    static QString legacyFileKey(const QString& key);

private:
    QString _folder;
};

// Settings of this device, kept under "setting." in the preferences; a value over
// 8,192 characters goes to a blob file and the entry holds a marker instead.
class DeviceSettingsStore {
public:
    // The app's store, over whichever preferences store is current.
    static DeviceSettingsStore& instance();
    // Not owning; nullptr restores the app's store.
    static void setInstance(DeviceSettingsStore* store);
    // `preferences` null: follow Preferences::instance().
    DeviceSettingsStore(Preferences* preferences, std::unique_ptr<DeviceSettingsBlobs> blobs);

    std::optional<QString> get(const QString& key);
    bool has(const QString& key) const;
    bool set(const QString& key, const QString& value);
    bool setMany(const QList<std::pair<QString, QString>>& entries);
    bool remove(const QString& key);
    QHash<QString, QString> all() const;

    // Moves every inline value over the limit into its blob file; returns how many. The first
    // run also renames blob files of the older naming.
    int moveLargeValuesOut();

    static constexpr qsizetype kInlineLimit = 8192;
    static const QString kBlobMarker;
    static const QString kKeyPrefix;
    // Preference set once the blob files carry one-to-one names.
    static const QString kBlobNamesMovedKey;

private:
    bool put(const QString& key, const QString& value);
    void moveLegacyBlobFilesOnce();
    Preferences& preferences() const;

    Preferences* _preferences;
    std::unique_ptr<DeviceSettingsBlobs> _blobs;
};

} // namespace belmiq

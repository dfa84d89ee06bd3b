#pragma once

#include <QHash>
#include <QString>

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
};

class FileDeviceSettingsBlobs : public DeviceSettingsBlobs {
public:
    explicit FileDeviceSettingsBlobs(QString folder);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

    // "<folder>/<key with unsafe characters as _>.txt"
    QString filePath(const QString& key) const;

private:
    QString _folder;
};

// Settings of this device, kept under "setting." in the preferences; a value over
// 8,192 characters goes to a blob file and the entry holds a marker instead.
class DeviceSettingsStore {
public:
    // The app's store, over whichever preferences store is current.
    static DeviceSettingsStore& instance();
    // `preferences` null: follow Preferences::instance().
    DeviceSettingsStore(Preferences* preferences, std::unique_ptr<DeviceSettingsBlobs> blobs);

    std::optional<QString> get(const QString& key);
    bool has(const QString& key) const;
    bool set(const QString& key, const QString& value);
    bool setMany(const QList<std::pair<QString, QString>>& entries);
    bool remove(const QString& key);
    QHash<QString, QString> all() const;

    // Moves every inline value over the limit into its blob file; returns how many.
    int moveLargeValuesOut();

    static constexpr qsizetype kInlineLimit = 8192;
    static const QString kBlobMarker;
    static const QString kKeyPrefix;

private:
    bool put(const QString& key, const QString& value);
    Preferences& preferences() const;

    Preferences* _preferences;
    std::unique_ptr<DeviceSettingsBlobs> _blobs;
};

} // namespace belmiq

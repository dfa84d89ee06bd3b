#pragma once

#include "core/utils/json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace belmiq {

class PreferencesWriter;

// The preferences file exists but cannot be read or is not a JSON object.
struct PreferencesError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Typed key-value store kept in one JSON file. Each value keeps its type (a bool stays a bool,
// the text "true" stays text, 64-bit integers are exact). Writes change memory at once; the
// changes of one event-loop turn reach the file together, written off the interface thread
// and replacing it atomically, so a crash leaves either the old or a newer whole file. What
// is still waiting is written when the store goes and before any store reads the same file.
class Preferences : public QObject {
    Q_OBJECT
public:
    // The app's store on "preferences.json" in the app data folder, unless a test installed another.
    static Preferences& instance();
    // Not owning; nullptr restores the app's store.
    static void setInstance(Preferences* preferences);
    static QString defaultFilePath();
    // The process's store on `fileName` in the app data folder, written out when the app exits.
    static Preferences& processStore(const QString& fileName);
    // The process's store on `fileName` beside the file of instance(), written out when the app
    // exits: what must outlive a damaged or overfull general file but follows the installed one.
    static Preferences& companionStore(const QString& fileName);

    // Reads `filePath` when it exists. An unreadable or malformed file is moved aside (its name
    // followed by ".unreadable-" and the time) and the store starts empty.
    explicit Preferences(QString filePath, QObject* parent = nullptr);
    ~Preferences() override;

    QString filePath() const { return _filePath; }

    // None when the key is missing or holds a value of another type.
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    // False, and nothing changed, when the last write of the file failed and this one fails too.
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);

    // Re-reads the file (another process may have written it); a missing file empties the store.
    // Throws PreferencesError when the file cannot be read or parsed, keeping the current values.
    void reload();
    // Returns once every change made so far is on disk; false when the file cannot be written.
    bool flush();

    // The key of a non-core server's value: key + "@" + namespace; the key alone for the core
    // server (empty namespace).
    static QString namespacedKey(const QString& key, const QString& serverNamespace);

signals:
    void changed(const QString& key);

private:
    static Preferences& storeAt(const QString& filePath);
    Json readFile() const;
    void moveUnreadableFileAside() const;
    // Sets the key, or removes it when `value` is none.
    bool apply(const QString& key, std::optional<Json> value);
    void scheduleWrite();
    void submitScheduled();
    const Json* find(const QString& key) const;

    QString _filePath;
    Json _values = Json::object();
    std::unique_ptr<PreferencesWriter> _writer;
    bool _writeScheduled = false;
};

} // namespace belmiq

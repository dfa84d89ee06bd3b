#pragma once

#include <QHash>
#include <QString>

namespace belmiq {

// The settings of the environment file shipped with the app's assets. Every key
// reads as empty until the file is loaded, and stays empty when loading failed.
class Env {
public:
    static Env& instance();

    // Replaces the loaded values; false (and no values) when the file cannot be read. A key of
    // the file that is also set in the process environment takes the environment's value.
    bool load(const QString& filePath);
    void loadFromText(const QString& text);
    void clear();

    QString value(const QString& key) const;

    // ".env" in the assets folder beside the app library.
    static QString assetFilePath();

private:
    QHash<QString, QString> _values;
};

// The value of `key` without surrounding white space; empty when absent.
QString env(const QString& key);

} // namespace belmiq

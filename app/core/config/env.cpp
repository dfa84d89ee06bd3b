#include "core/config/env.h"

#include "core/config/dotenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace belmiq {

Env& Env::instance() {
    static Env instance;
    return instance;
}

bool Env::load(const QString& filePath) {
    _values.clear();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    loadFromText(QString::fromUtf8(file.readAll()));
    // A key set in the process environment wins over the shipped file, so a development run
    // (and a test) can point the app at a devserver on any port.
    for (auto it = _values.begin(); it != _values.end(); ++it)
        if (qEnvironmentVariableIsSet(it.key().toLocal8Bit().constData()))
            it.value() = qEnvironmentVariable(it.key().toLocal8Bit().constData());
    return true;
}

void Env::loadFromText(const QString& text) {
    _values = parseDotenv(text);
}

void Env::clear() {
    _values.clear();
}

QString Env::value(const QString& key) const {
    return _values.value(key).trimmed();
}

QString Env::assetFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/.env"));
}

QString env(const QString& key) {
    return Env::instance().value(key);
}

} // namespace belmiq

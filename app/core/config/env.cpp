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

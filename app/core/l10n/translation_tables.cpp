#include "core/l10n/translation_tables.h"

#include "core/l10n/translations.h"

#include "core/utils/json.h"

#include <QFile>
#include <QMutex>

#include <map>
#include <optional>

namespace belmiq::l10n {

namespace {

TranslationTable readTable(QFile& file) {
    const Json json = parseJson(file.readAll());
    TranslationTable table;
    table.reserve(qsizetype(json.size()));
    for (const auto& [key, text] : json.items())
        table.insert(QString::fromStdString(key), jsonToQString(text));
    return table;
}

} // namespace

const TranslationTable* translationTable(const QString& language) {
    // Each table is read the first time its language is asked for: a start reads its own
    // language and English, not all nine (about 50 ms before the first frame). std::map keeps
    // the tables in place as others are added, so the pointers handed out stay valid.
    if (!supportedLanguages().contains(language))
        return nullptr;
    static QMutex guard;
    static std::map<QString, std::optional<TranslationTable>> tables;
    const QMutexLocker locker(&guard);
    auto [it, added] = tables.try_emplace(language);
    if (added) {
        QFile file(QStringLiteral(":/l10n/%1.json").arg(language));
        if (file.open(QIODevice::ReadOnly))
            it->second = readTable(file);
    }
    return it->second ? &*it->second : nullptr;
}

const QString* findText(const QString& key, std::initializer_list<const TranslationTable*> tables) {
    for (const TranslationTable* table : tables) {
        if (!table)
            continue;
        const auto it = table->constFind(key);
        if (it != table->constEnd())
            return &it.value();
    }
    return nullptr;
}

} // namespace belmiq::l10n

#include "core/l10n/translation_tables.h"

#include "core/l10n/translations.h"

#include "core/utils/json.h"

#include <QFile>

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

QHash<QString, TranslationTable> readAllTables() {
    QHash<QString, TranslationTable> tables;
    for (const QString& language : supportedLanguages()) {
        QFile file(QStringLiteral(":/l10n/%1.json").arg(language));
        if (file.open(QIODevice::ReadOnly))
            tables.insert(language, readTable(file));
    }
    return tables;
}

} // namespace

const TranslationTable* translationTable(const QString& language) {
    static const QHash<QString, TranslationTable> tables = readAllTables();
    const auto it = tables.constFind(language);
    return it == tables.constEnd() ? nullptr : &it.value();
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

#pragma once

#include "features/dnd/services/srd_service.h"

#include <QHash>
#include <optional>

namespace belmiq::srd_detail {

// The service's caches: they live for the process and only grow.
struct Caches {
    QHash<QString, Json> fiveTools;
    QHash<QString, Json> equipmentDetails;
    std::optional<QList<SrdMonsterRef>> equipmentList;
    std::optional<QStringList> languages;
    std::optional<QStringList> proficiencies;
    QHash<QString, std::optional<QString>> traitDesc;
    std::optional<QList<SrdRace>> races;
    std::optional<QList<SrdSubrace>> subraces;
    std::optional<QList<SrdClass>> classes;
    std::optional<QList<SrdBackground>> backgrounds;
    std::optional<QList<SrdBackground>> ftBackgrounds;
    QHash<QString, QList<SrdSpellRef>> classSpells;
    QHash<QString, Json> spellDetails;
    QHash<QString, QHash<QString, QSet<QString>>> ftSpellClasses;
    std::optional<QList<SrdMonsterRef>> monsters;
};

Caches& caches();

// The text of a JSON value that must be text or absent.
QString text(const Json& object, const char* key);
// A list member ("results" and the like): absent or null gives an empty list; another type throws.
const Json& list(const Json& object, const char* key);
// An object member: absent or null gives an empty object; another type throws.
const Json& object(const Json& object, const char* key);
// A number member cut toward zero; absent or null gives `fallback`; another type throws.
qint64 integer(const Json& object, const char* key, qint64 fallback);
// Throws JsonFormatError unless `value` is an object.
const Json& requireObject(const Json& value);
// The path with each downloaded index checked; throws JsonFormatError for one that is not usable.
QString under(const QString& folder, const QString& index);

// Awaits every task (they already run), then gives the results in order or throws the first failure.
template <typename T> QCoro::Task<QList<T>> allOf(std::vector<QCoro::Task<T>> tasks) {
    QList<T> results;
    std::exception_ptr first;
    for (QCoro::Task<T>& task : tasks) {
        try {
            results.append(co_await std::move(task));
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
    co_return results;
}

} // namespace belmiq::srd_detail

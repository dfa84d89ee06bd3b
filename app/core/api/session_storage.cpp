#include "core/api/session_storage.h"

#include "core/utils/debug_print.h"
#include "core/utils/number_text.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"

namespace belmiq {

namespace {

const QString kMigratedKey = QStringLiteral("token_migrated_to_secure");
const QStringList kLegacyKeys = {QStringLiteral("access_token"), QStringLiteral("refresh_token")};

QString quoted(const QString& key) {
    return QLatin1Char('"') + key + QLatin1Char('"');
}

} // namespace

QCoro::Task<SessionStorage::Read> SessionStorage::read(QString key) {
    const SecureStorage::ReadResult secure = co_await SecureStorage::instance().read(key);
    if (secure.status == SecureStorage::Status::Ok)
        co_return Read{secure.value, false};
    if (secure.status == SecureStorage::Status::NotFound)
        co_return Read{std::nullopt, false};
    const auto kept = _memoryOnly.constFind(key);
    const bool inMemory = kept != _memoryOnly.constEnd();
    debugPrint(QStringLiteral("[auth] secure read failed for ") + quoted(key) + QStringLiteral(" (memoryFallback=") +
               boolText(inMemory) + QStringLiteral("): ") + secureStorageStatusName(secure.status));
    if (inMemory)
        co_return Read{*kept, false};
    co_return Read{std::nullopt, true};
}

QCoro::Task<> SessionStorage::write(QString key, QString value) {
    SecureStorage& secure = SecureStorage::instance();
    const SecureStorage::Status status = co_await secure.write(key, value);
    if (status == SecureStorage::Status::Ok) {
        _memoryOnly.remove(key);
        co_return;
    }
    // An older value left in secure storage would come back at the next start.
    const bool staleCleared = co_await secure.remove(key) == SecureStorage::Status::Ok;
    debugPrint(QStringLiteral("[auth] secure write failed for ") + quoted(key) +
               QStringLiteral(", keeping it in memory only (staleSecureEntryCleared=") + boolText(staleCleared) +
               QStringLiteral("): ") + secureStorageStatusName(status));
    _memoryOnly.insert(key, value);
}

QCoro::Task<> SessionStorage::remove(QString key) {
    co_await SecureStorage::instance().remove(key);
    _memoryOnly.remove(key);
    Preferences& preferences = Preferences::instance();
    if (preferences.contains(key))
        preferences.remove(key);
}

QCoro::Task<> SessionStorage::migrateFromPreferences() {
    Preferences& preferences = Preferences::instance();
    if (preferences.getBool(kMigratedKey) == true)
        co_return;
    for (const QString& key : kLegacyKeys) {
        const std::optional<QString> value = preferences.getString(key);
        if (value)
            co_await write(key, *value);
    }
    bool removed = true;
    for (const QString& key : kLegacyKeys)
        if (preferences.contains(key))
            removed = preferences.remove(key) && removed;
    if (!removed) {
        debugPrint(QStringLiteral("[auth] prefs->secure migration deferred: the preferences file cannot be written"));
        co_return;
    }
    preferences.setBool(kMigratedKey, true);
}

} // namespace belmiq

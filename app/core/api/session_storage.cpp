#include "core/api/session_storage.h"

#include "core/utils/debug_print.h"
#include "core/utils/number_text.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"

#include <QCryptographicHash>

namespace belmiq {

namespace {

const QString kMigratedKey = QStringLiteral("token_migrated_to_secure");
const QStringList kLegacyKeys = {QStringLiteral("access_token"), QStringLiteral("refresh_token")};

constexpr int kDeleteAttempts = 3;

QString quoted(const QString& key) {
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// A digest of a high-entropy token tells nothing about it, so it may sit in the preferences.
QString fingerprintOf(const QString& value) {
    return QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString undeletedKey(const QString& key) {
    return QStringLiteral("undeleted_secret_fingerprint:") + key;
}

// The mark of a sign-out while the keyring could not even be read: whatever it holds under the
// key was signed out.
const QString kAnyValue = QStringLiteral("any");

// The marks live in a file of their own: a general preferences file that cannot be read back
// (damaged, or filled past its cap by what servers send) must not undo a sign-out.
Preferences& marks() {
    return Preferences::companionStore(QStringLiteral("sign_out_marks.json"));
}

// Older versions kept the marks in the general preferences.
std::optional<QString> markOf(const QString& key) {
    const std::optional<QString> mark = marks().getString(undeletedKey(key));
    return mark ? mark : Preferences::instance().getString(undeletedKey(key));
}

void clearMark(const QString& key) {
    for (Preferences* store : {&marks(), &Preferences::instance()})
        if (store->contains(undeletedKey(key)))
            store->remove(undeletedKey(key));
}

bool isUndeleted(const QString& key, const QString& value) {
    const std::optional<QString> mark = markOf(key);
    return mark && (*mark == kAnyValue || *mark == fingerprintOf(value));
}

} // namespace

QCoro::Task<SessionStorage::Read> SessionStorage::read(QString key) {
    const SecureStorage::ReadResult secure = co_await SecureStorage::instance().read(key);
    if (secure.status == SecureStorage::Status::Ok && isUndeleted(key, secure.value)) {
        debugPrint(QStringLiteral("[auth] ") + quoted(key) + QStringLiteral(" was signed out; not restoring it"));
        co_await remove(key);
        co_return Read{std::nullopt, false};
    }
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
        clearMark(key);
        co_return;
    }
    // An older value left in secure storage would come back at the next start.
    const bool staleCleared = co_await secure.remove(key) == SecureStorage::Status::Ok;
    debugPrint(QStringLiteral("[auth] secure write failed for ") + quoted(key) +
               QStringLiteral(", keeping it in memory only (staleSecureEntryCleared=") + boolText(staleCleared) +
               QStringLiteral("): ") + secureStorageStatusName(status));
    _memoryOnly.insert(key, value);
}

QCoro::Task<bool> SessionStorage::remove(QString key) {
    _memoryOnly.remove(key);
    Preferences& preferences = Preferences::instance();
    if (preferences.contains(key))
        preferences.remove(key);
    SecureStorage& secure = SecureStorage::instance();
    SecureStorage::Status status = SecureStorage::Status::Error;
    for (int attempt = 0; attempt < kDeleteAttempts && status != SecureStorage::Status::Ok; ++attempt)
        status = co_await secure.remove(key);
    if (status == SecureStorage::Status::Ok) {
        clearMark(key);
        co_return true;
    }
    const SecureStorage::ReadResult left = co_await secure.read(key);
    if (left.status == SecureStorage::Status::NotFound)
        co_return true;
    // The mark is read at the next start without the keyring, and goes to disk now: a sign-out
    // must hold even when the app ends right after it.
    marks().setString(undeletedKey(key),
                      left.status == SecureStorage::Status::Ok ? fingerprintOf(left.value) : kAnyValue);
    marks().flush();
    debugPrint(QStringLiteral("[auth] could not delete ") + quoted(key) + QStringLiteral(" from secure storage (") +
               secureStorageStatusName(status) + QStringLiteral("); it will not be restored"));
    co_return false;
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

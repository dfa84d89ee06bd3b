/*
 * Keeps a table from host and port to certificate fingerprint, held in memory and mirrored as one
 * JSON object in secure storage. load() fills the table, while pin() and unpin() change it in
 * memory and then write it out whole. checkCertificate() is synchronous and reads memory alone, so
 * stored pins count only once load() has finished. A refusal waits in a single slot until
 * takeRejection() collects it.
 */
#include "core/api/trust_store.h"

#include "core/utils/json.h"
#include "core/utils/secure_storage.h"

#include <QCryptographicHash>

namespace belmiq {

namespace {
TrustStore* installedStore = nullptr;
const QString kPinsKey = QStringLiteral("rivovur_cert_pins");
} // namespace

TrustStore& TrustStore::instance() {
    if (installedStore)
        return *installedStore;
    static TrustStore process;
    return process;
}

void TrustStore::setInstance(TrustStore* store) {
    installedStore = store;
}

// Hashes the whole DER encoding into 64 lowercase hex digits, so a renewed certificate gets a new
// fingerprint even when its key stays the same. The comparison in checkCertificate() is
// case-sensitive, so pins must be given in this form.
QString TrustStore::fingerprintOf(const QSslCertificate& certificate) {
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> TrustStore::load() {
    const SecureStorage::ReadResult stored = co_await SecureStorage::instance().read(kPinsKey);
    if (stored.status == SecureStorage::Status::NotFound || (stored.status == SecureStorage::Status::Ok && stored.value.isEmpty()))
        co_return;
    if (stored.status != SecureStorage::Status::Ok) {
        _pins.clear();
        co_return;
    }
    Json pins;
    try {
        pins = parseJson(stored.value.toUtf8());
    } catch (const JsonFormatError&) {
        _pins.clear();
        co_return;
    }
    if (!pins.is_object())
        co_return;
    // Built apart and assigned in one step, so the table is replaced as a whole and pins missing
    // from storage do not linger.
    QMap<QString, QString> loaded;
    for (const auto& [key, value] : pins.items())
        loaded.insert(QString::fromStdString(key), jsonTextForm(value));
    _pins = loaded;
}

QCoro::Task<> TrustStore::pin(QString hostPort, QString sha256) {
    QMap<QString, QString> pins = _pins;
    pins.insert(hostPort, sha256);
    // The table changes before the write is awaited, so a connection attempted during the write
    // already sees the new pin.
    _pins = pins;
    co_await persist();
}

QCoro::Task<> TrustStore::unpin(QString hostPort) {
    QMap<QString, QString> pins = _pins;
    pins.remove(hostPort);
    _pins = pins;
    co_await persist();
}

QCoro::Task<> TrustStore::persist() {
    Json pins = Json::object();
    for (auto it = _pins.cbegin(); it != _pins.cend(); ++it)
        pins[it.key().toStdString()] = it.value();
    // A failed write leaves the pins in force for this process only.
    co_await SecureStorage::instance().write(kPinsKey, QString::fromUtf8(serializeJson(pins)));
}

// Empties the slot as it reads it: a second call without a new refusal in between gives nullopt.
std::optional<RejectedCertificate> TrustStore::takeRejection() {
    return std::exchange(_lastRejection, std::nullopt);
}

bool TrustStore::checkCertificate(const QSslCertificate& certificate, const QString& host, int port) {
    RejectedCertificate seen{host, port, fingerprintOf(certificate), {}, std::nullopt, false};
    const auto pinned = _pins.constFind(seen.hostPort());
    if (pinned != _pins.constEnd() && *pinned == seen.sha256)
        return true;
    seen.issuer = certificate.issuerDisplayName();
    const QDateTime expiry = certificate.expiryDate();
    if (expiry.isValid())
        seen.notAfter = expiry.toLocalTime();
    // Tells an endpoint whose certificate differs from its pin (true) from one that was never
    // pinned (false).
    seen.hadPin = pinned != _pins.constEnd();
    // Replaces an earlier refusal that nobody collected.
    _lastRejection = seen;
    return false;
}

} // namespace belmiq

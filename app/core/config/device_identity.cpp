/*
 * Supplies the identity a device registers with, creating the identifier on first request and
 * reading it from the preferences afterwards.
 */
#include "core/config/device_identity.h"

#include "core/utils/platform_name.h"
#include "core/utils/preferences.h"

#include <QRandomGenerator>

namespace belmiq {

QString installDeviceId() {
    static const QString key = QStringLiteral("push_device_id");
    const QString stored = Preferences::instance().getString(key).value_or(QString());
    // An empty stored string counts as absent and leads to a new identifier.
    if (!stored.isEmpty())
        return stored;
    quint32 words[4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    // Four 32-bit words are 16 bytes, hence 32 hex digits.
    const QString id = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    Preferences::instance().setString(key, id);
    return id;
}

QString installPlatformKey() {
    return platformName();
}

} // namespace belmiq

/*
 * Tracks whether the desktop prefers light or dark. It starts from the window colour of the
 * application's palette, then a watcher asks the settings portal over D-Bus and listens for
 * changes. Replies and signals both pass through unwrapScheme to applyColorScheme, which stores a
 * changed preference and emits the signal.
 */
#include "core/theme/platform_brightness.h"

#include "core/utils/session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace belmiq {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

Brightness brightnessOfPlatformPalette() {
    // The upper half of the 0 to 255 lightness range counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() >= 128 ? Brightness::light
                                                                                  : Brightness::dark;
}

// The portal wraps the value in a variant, and older portals in a second one.
uint unwrapScheme(QVariant value) {
    // Peels off however many layers there are. A value that is not a number ends as 0, which
    // applyColorScheme ignores.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

// Receives the portal's change signal, which QtDBus delivers to a slot only.
class PortalSettingsWatcher : public QObject {
    Q_OBJECT
public:
    PortalSettingsWatcher(std::function<void(uint)> onScheme, QObject* parent)
        : QObject(parent), _onScheme(std::move(onScheme)) {
        if (!hasSessionBus())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // Subscribing before the read is sent leaves no gap in which a change could go unnoticed.
        // The SLOT text is matched at run time, so renaming the slot or changing its argument
        // types needs the same edit here.
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                           QStringLiteral("Read"));
        call << kAppearanceGroup << kColorSchemeKey;
        // The reply arrives through the event loop, so construction does not wait for the portal.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
            // The watcher is still emitting its signal here, so deletion waits for the event loop.
            finished->deleteLater();
            const QDBusPendingReply<QVariant> reply = *finished;
            // On an error the starting brightness stays in place.
            if (!reply.isError())
                _onScheme(unwrapScheme(reply.value()));
        });
    }

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        // The signal reports changes of other settings too.
        if (group == kAppearanceGroup && key == kColorSchemeKey)
            _onScheme(unwrapScheme(value.variant()));
    }

private:
    std::function<void(uint)> _onScheme;
};

SystemPlatformBrightness::SystemPlatformBrightness(QObject* parent)
    : PlatformBrightness(parent), _brightness(brightnessOfPlatformPalette()) {
    // As a child of this object the watcher is destroyed with it, so its callback does not outlive
    // the captured pointer.
    new PortalSettingsWatcher([this](uint scheme) { applyColorScheme(scheme); }, this);
}

void SystemPlatformBrightness::applyColorScheme(uint scheme) {
    // 1 prefers dark, 2 prefers light, 0 states no preference.
    if (scheme != 1 && scheme != 2)
        return;
    const Brightness brightness = scheme == 2 ? Brightness::light : Brightness::dark;
    if (brightness == _brightness)
        return;
    // Stored first, because listeners call brightness() when the signal arrives.
    _brightness = brightness;
    emit changed();
}

} // namespace belmiq

#include "platform_brightness.moc"

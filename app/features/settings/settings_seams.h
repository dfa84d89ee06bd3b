#pragma once

#include "core/models/screen_share_options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

// A file the user chose, read: its bytes, name without folders and MIME type when known.
struct ChosenFile {
    QByteArray bytes;
    QString name;
    std::optional<QString> mimeType;
};

// The picture the avatar placement editor hands back.
struct AvatarEditResult {
    QByteArray bytes;
    std::optional<QString> mimeType;
    QString fileName;
};

// How the voice and video tabs reach the live voice session; the home shell fills them.
struct SettingsVoiceCallbacks {
    std::function<void()> onInputProfileChanged;
    std::function<void(double)> onInputVolumeChanged;  // 0..1
    std::function<void(double)> onOutputVolumeChanged; // 0..2
    std::function<void(bool)> onPushToTalkChanged;
    std::function<void(bool)> onMuteSoundsChanged;
    std::function<void(std::optional<qint64> keyId)> onPttKeyChanged;
    std::function<void(std::optional<qint64> keyId)> onMuteKeyChanged;
    std::function<void(std::optional<qint64> keyId)> onDeafenKeyChanged;
    std::function<void(QString deviceId)> onCameraDeviceChanged;
    std::function<void(QString deviceId)> onInputDeviceChanged;
    std::function<void(QString deviceId)> onOutputDeviceChanged;
    std::function<void(bool)> onMicMonitoringChanged;
    std::function<void()> onBackgroundEffectChanged;
    // The stream of the camera published in the live voice room while it is on, else null.
    std::function<std::shared_ptr<rtcweave::MediaStreamNative>()> liveCameraStream;
    // The share options panel in its full layout with both switches: it shows `options` and hands
    // each change to `changed`; the video tab builds it again with the options it then keeps.
    std::function<QWidget*(ScreenShareOptions options,
                           std::function<void(const ScreenShareOptions&)> changed)>
        screenShareOptionsPanel;
};

// What the settings dialog shows or opens but other areas own. Each stays unset until its
// owner installs it at start-up; a tab whose page is unset is not listed, a control whose
// dialog is unset is not offered. The file pickers default to the platform's.
struct SettingsSeams {
    // Pages of the side bar's tabs. `toOther` moves to the forge (from the wallet and the
    // rewards) or to the wallet (from the forge); none when that tab is not listed.
    std::function<QWidget*(std::function<void()> toOther)> sparksTab;
    std::function<QWidget*(std::function<void()> toOther)> rewardsTab;
    std::function<QWidget*(std::function<void()> toOther)> forgeTab;
    std::function<QWidget*()> personalEmojis;
    std::function<QWidget*()> botsScreen;
    std::function<QWidget*()> encryptionPanel;

    // The account tab's borrowed parts.
    std::function<QWidget*(std::optional<QString> clanServerId, bool bannerHidden)> clanTagPicker;
    // "avatar_reupload_to_animate" for a moving picture not stored as an animated avatar.
    std::function<QWidget*(std::optional<QString> avatarUrl)> animatedAvatarNote;
    std::function<QCoro::Task<bool>(QWidget* parent)> feedbackDialog;
    // None when the user cancels. Unset, the picture goes on as it was picked.
    std::function<QCoro::Task<std::optional<AvatarEditResult>>(
        QWidget* parent, QByteArray bytes, std::optional<QString> mimeType, QString fileName,
        std::optional<QString> hatId)>
        placeAvatar;
    // The id of the hat the user wears.
    std::function<std::optional<QString>()> wornHat;

    // One file of the given name filters ("Images (*.png *.jpg)"); none when cancelled.
    std::function<QCoro::Task<std::optional<ChosenFile>>(QWidget* parent, QString filter)> pickFile;

    static SettingsSeams& instance() {
        static SettingsSeams seams;
        return seams;
    }
};

// Through SettingsSeams::pickFile when it is set, else the platform's file dialog.
QCoro::Task<std::optional<ChosenFile>> pickSettingsFile(QWidget* parent, QString filter);

} // namespace belmiq

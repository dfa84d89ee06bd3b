#pragma once

#include "features/channels/widgets/channel_column_voice.h"
#include "features/channels/widgets/channel_icons.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace belmiq {

// How one button of the voice control panel looks for the session's flags.
struct VoiceButtonLook {
    ChannelIcon icon = ChannelIcon::mic;
    bool active = false; // the red surface
    QString tooltipKey;
    std::optional<QColor> indicator; // the push-to-talk dot

    bool operator==(const VoiceButtonLook&) const = default;
};

VoiceButtonLook microphoneButtonLook(const ChannelColumnVoice& voice);
VoiceButtonLook deafenButtonLook(const ChannelColumnVoice& voice);

// One square button of the panel: an icon on a rounded surface that turns red while active (or
// always, for the disconnect button), with an optional dot on its bottom end corner.
class VoiceControlButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kColourFadeMs = 200;

    explicit VoiceControlButton(bool isDisconnect, QWidget* parent = nullptr);

    void setLook(const VoiceButtonLook& look);
    const VoiceButtonLook& look() const { return _look; }
    QSize sizeHint() const override { return {40, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QColor surfaceColour() const;

    bool _isDisconnect;
    bool _keyboardFocus = false; // the ring shows only for focus reached by the keyboard
    VoiceButtonLook _look;
    QColor _shownSurface;
    QVariantAnimation* _fade;
};

// The box at the bottom of the column while the user is in a voice room: the room's name, the
// microphone and deafen buttons, the camera mark and the disconnect button.
class VoiceControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit VoiceControlPanel(QWidget* parent = nullptr);

    void setVoice(const ChannelColumnVoice& voice);
    QString channelName() const { return _channelName; }

signals:
    void toggleMic();
    void toggleDeafen();
    void leaveVoice();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _channelName;
    VoiceControlButton* _mic;
    VoiceControlButton* _deafen;
    QWidget* _camera;
    VoiceControlButton* _disconnect;
};

} // namespace belmiq

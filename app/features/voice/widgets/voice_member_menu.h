#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QSlider;

namespace belmiq {

// What the member menu offers on another member of a voice room; an absent callback hides its
// section (volume, watch) or makes its button only close the menu (kick, ban).
struct VoiceMemberMenuInputs {
    QString memberName;
    double memberVolume = 1.0;
    std::function<void(double volume)> onVolumeChanged;
    bool canDisconnect = false;
    bool canMute = false;
    bool canDeafen = false;
    std::function<void()> onDisconnect;
    std::function<void(bool muted)> onServerMute;
    std::function<void(bool deafened)> onServerDeafen;
    bool isServerMuted = false;
    bool isServerDeafened = false;
    std::function<void()> onWatch;
    bool canKick = false;
    bool canBan = false;
    std::function<void()> onKick;
    std::function<void()> onBan;
};

// The dialog on another member of a voice room: watch their share, their playback volume (0 to
// 200 % in 5 % steps, which ignores the pointer for its first moments so the click that opened
// the menu cannot move it) and the moderator's actions.
class VoiceMemberMenu : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kInputReadyMs = 400;

    explicit VoiceMemberMenu(VoiceMemberMenuInputs inputs, QWidget* parent = nullptr);
    ~VoiceMemberMenu() override;

    // Opens it window-modal over `parent`; the dialog deletes itself when closed.
    static VoiceMemberMenu* open(QWidget* parent, VoiceMemberMenuInputs inputs);

    double volume() const { return _volume; }
    bool inputReady() const { return _ready; }
    // New inputs while open: a changed volume is shown, an unchanged one keeps what the user set.
    void setMemberVolume(double volume);

private:
    void setVolume(double volume, bool notify);
    void confirmDisconnect();

    VoiceMemberMenuInputs _in;
    double _volume;
    bool _ready = false;
    int _readyTimer = 0;
    QSlider* _slider = nullptr;
    QLabel* _volumeLabel = nullptr;
};

} // namespace belmiq

#pragma once

#include "features/voice/widgets/voice_room_looks.h"

#include <QAbstractButton>
#include <QWidget>

class QPainter;
class QToolButton;

namespace belmiq {

struct VoiceChannelInputs;

void paintVoiceGlyph(QPainter& painter, VoiceGlyph glyph, const QRectF& box, const QColor& colour);

// A control of the voice room: its glyph (and, for the wide leave button, a label) on the fill
// of its look, with the push-to-talk dot on its bottom end corner when the look has one.
class VoiceActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VoiceActionButton(QString label = {}, QWidget* parent = nullptr);

    void setLook(const VoiceControlLook& look);
    const VoiceControlLook& look() const { return _look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VoiceControlLook _look;
};

// The row at the bottom of the connected room: microphone, deafen, camera, screen share, leave.
class VoiceActionRow : public QWidget {
    Q_OBJECT
public:
    explicit VoiceActionRow(QWidget* parent = nullptr);

    void setInputs(const VoiceChannelInputs& inputs, bool narrow);

    // The narrow window's video menu, as a press on its one video button opens it.
    void showVideoMenu();

private:
    void showShareMenu();

    VoiceActionButton* _mic;
    VoiceActionButton* _deafen;
    VoiceActionButton* _camera;
    VoiceActionButton* _share;
    VoiceActionButton* _video;
    VoiceActionButton* _leave;
    VoiceActionButton* _leaveRound;
    QToolButton* _shareMenu;
    bool _cameraOn = false;
    bool _sharing = false;
    std::function<void()> _onMic, _onDeafen, _onCamera, _onShare, _onLeave, _onShareSource, _onShareQuality;
};

} // namespace belmiq

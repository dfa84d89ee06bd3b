#pragma once

#include "features/voice/widgets/voice_room_looks.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QPainter;
class QToolButton;

namespace belmiq {

struct VoiceChannelInputs;

void paintVoiceGlyph(QPainter& painter, VoiceGlyph glyph, const QRectF& box, const QColor& colour);

// A control of the voice room: its glyph (and, for the wide leave button, a label) on the fill
// of its look, with the push-to-talk dot on its bottom end corner when the look has one.
// While holdable, a press held for half a second is a long press instead of a click.
class VoiceActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 kLongPressMs = 500;

    explicit VoiceActionButton(QString label = {}, QWidget* parent = nullptr);

    void setLook(const VoiceControlLook& look);
    const VoiceControlLook& look() const { return _look; }
    void setHoldable(bool holdable);
    QSize sizeHint() const override;

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void cancelHold();

    VoiceControlLook _look;
    bool _holdable = false;
    int _hold = 0;
    bool _held = false;
};

// The row at the bottom of the connected room: microphone, deafen, camera, screen share, leave.
class VoiceActionRow : public QWidget {
    Q_OBJECT
public:
    explicit VoiceActionRow(QWidget* parent = nullptr);

    void setInputs(const VoiceChannelInputs& inputs, bool narrow);

    // The narrow window's video menu, as a press on its one video button opens it.
    void showVideoMenu();

    // The cameras to choose from, as a long press on the camera or video button opens them;
    // nothing opens without a camera listed.
    void showCameraPicker(QWidget* anchor);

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
    std::function<void(const QString& deviceId)> _onSelectCamera;
};

} // namespace belmiq

#pragma once

#include "features/voice/widgets/voice_channel_inputs.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVariantAnimation;
class QHBoxLayout;

namespace belmiq {

class BusyRing;
class VoiceActionRow;
class VoiceChannelContent;

// The centre pane of a voice room. Without a session in the room it is the join screen (who is
// in the room and a join button over a moving backdrop); while joining, live or reconnecting it
// is the room: the header with its status chip, the status banners, the participants and the
// action row. It holds no session state: its opener hands in new inputs on every change.
class VoiceChannelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBackdropMs = 6000;

    // `chatToggle`: the call/chat switch to show, taken over; may be null.
    explicit VoiceChannelView(QWidget* chatToggle = nullptr, QWidget* parent = nullptr);
    ~VoiceChannelView() override;

    void setInputs(VoiceChannelInputs inputs);
    const VoiceChannelInputs& inputs() const { return _in; }
    bool showsRoom() const;
    bool backdropRunning() const;
    VoiceChannelContent& content() const { return *_content; }
    // The chip's text, empty while the chip is hidden.
    QString statusChipText() const;
    // The banners on show, by key: "connecting", "reconnecting", "audio_blocked", "poor_connection".
    QStringList bannersShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply();
    void placeToggle();
    void setBackdropRunning(bool run);
    QWidget* buildJoinFace();
    QWidget* buildRoomFace();
    // A band tinted in the colour `tint` gives when painted.
    QWidget* banner(const QString& key, bool loader, QColor (*tint)());

    VoiceChannelInputs _in;
    QPointer<QWidget> _toggle;
    QStackedLayout* _faces;
    QVariantAnimation* _backdrop;
    // Join screen.
    QLabel* _joinName;
    QLabel* _joinSubtitle;
    QWidget* _joinWarning;
    QPushButton* _joinButton;
    // The room.
    QWidget* _header;
    QLabel* _headerName;
    QHBoxLayout* _headerEnd;
    QWidget* _chip;
    QLabel* _chipText;
    BusyRing* _chipRing;
    QWidget* _connectingBanner;
    QWidget* _reconnectBanner;
    QWidget* _audioBlockedBanner;
    QWidget* _poorBanner;
    VoiceChannelContent* _content;
    VoiceActionRow* _actions;
};

} // namespace belmiq

#pragma once

#include "features/voice/widgets/voice_channel_inputs.h"
#include "features/voice/widgets/voice_view_mode.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QToolButton;
namespace rtcweave {
class MediaStreamNative;
}
class QVariantAnimation;
class QVBoxLayout;

namespace belmiq {

class Preferences;
class ScreenShareArea;
class SpeakingHold;
class VoiceBubbleChart;
class VoiceCameraView;
class VoiceMarbleView;
class VoiceMarbleWorldView;
class VoiceWaveView;
struct VoiceFigureInputs;
class VoiceMemberMenu;

// What a list row or a tile shows of one participant, worked out from the room's inputs.
struct VoiceMemberFacts {
    QString identity;
    QString title; // the name, with "you_suffix" for the user
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> hatId;
    bool isLocal = false;
    bool micOn = false;
    bool deafened = false;
    bool serverMuted = false;
    bool serverDeafened = false;
    bool hasCamera = false;
    bool hasShare = false;
    RoomConnectionQuality quality = RoomConnectionQuality::unknown;
    bool forcedSpeaking = false;
    bool rawSpeaking = false;
    double userVolume = 1.0;
    bool hasMenu = false;
};

VoiceMemberFacts voiceMemberFacts(const VoiceChannelInputs& inputs, const RoomParticipant& participant);

// One participant of the room body, as a list row or as a tile of the grid. The speaking state
// is held steady by its own SpeakingHold; the member menu opens on a right click, and on a long
// press (wide windows) or a tap (narrow ones).
class VoiceMemberItem : public QWidget {
    Q_OBJECT
public:
    enum class Shape { row, tile };
    static constexpr qint64 kLongPressMs = 500;

    VoiceMemberItem(Shape shape, QWidget* parent = nullptr);
    ~VoiceMemberItem() override;

    void setFacts(const VoiceMemberFacts& facts, bool narrow);
    const VoiceMemberFacts& facts() const { return _facts; }
    bool speaking() const;
    // The speaking avatar's pulse: runs only while the member speaks and the row is on screen.
    bool pulsing() const;
    Shape shape() const { return _shape; }
    // The avatar radius a tile of this height draws.
    static int tileAvatarRadius(int height) { return height > 160 ? 48 : 32; }
    QSize sizeHint() const override;

    // Where the row's underlined "watch" line lies, empty without a share.
    QRectF watchLine() const { return _watchLine; }
    QRectF qualityBadgeBox() const;
    // The live camera of a tile, or of a row's thumbnail: the stream to draw, or none for the avatar.
    void setCameraStream(std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror);
    VoiceCameraView* camera() const { return _camera; }
    // The camera's first frame is there and drawn.
    bool showsCamera() const;

signals:
    void menuRequested(const QString& identity);
    void watchRequested(const QString& identity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintItem(QPainter& painter, bool back, bool front);
    void updatePulse();
    void layoutCamera();
    QRectF rowAvatarCircle() const;
    struct Icon {
        QRectF box;
        int glyph;
        QColor colour;
        QString tooltipKey;
    };
    QList<Icon> statusIcons() const;
    void cancelLongPress();
    void mouseMoveEvent(QMouseEvent* event) override;

    Shape _shape;
    QRectF _watchLine;
    VoiceCameraView* _camera = nullptr;
    QWidget* _overlay = nullptr;
    VoiceMemberFacts _facts;
    bool _narrow = false;
    bool _onScreen = false;
    SpeakingHold* _hold;
    QVariantAnimation* _pulse;
    int _longPress = 0;
};

// A chip above the drawn modes for one running share: the sharer's title and "watch".
class VoiceWatchStreamChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit VoiceWatchStreamChip(QString title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The participant area of a connected voice room: a top bar with the view-mode picker and the
// body of the chosen mode. The list mode shows a row per participant, or a tile grid while
// anyone's camera is on.
class VoiceChannelContent : public QWidget {
    Q_OBJECT
public:
    explicit VoiceChannelContent(QWidget* parent = nullptr);
    ~VoiceChannelContent() override;

    void setInputs(const VoiceChannelInputs& inputs, bool narrow);
    VoiceViewMode mode() const { return _mode; }
    // Shows the mode and saves it as the user's choice.
    void setMode(VoiceViewMode mode);
    QList<VoiceMemberItem*> items() const;
    VoiceMemberMenu* openMenu() const;
    // Opens the member menu of a participant, when it has one.
    void openMemberMenu(const QString& identity);
    VoiceBubbleChart* bubbleChart() const { return _bubbles; }
    // Live videos give way to still pictures while the app is hidden or suspended.
    bool background() const { return _background; }
    VoiceWaveView* waveView() const { return _waves; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMode(VoiceViewMode mode);
    void rebuildBody();
    void rebuildShareChips();
    void layoutTiles();
    bool anyCamera() const;
    VoiceFigureInputs figureInputs();
    // The share area beside (or above) the member list while anyone shares in the list mode;
    // false when nobody does (the other modes show the share chips instead).
    bool showShares(bool listMode);
    // The two games' views, each made the first time its mode is picked.
    void showGame();
    void placeViewPicker();

    VoiceChannelInputs _in;
    bool _narrow = false;
    VoiceViewMode _mode = VoiceViewMode::bubbles;
    QToolButton* _picker;
    QToolButton* _compactPicker;
    QWidget* _body;
    QWidget* _list;
    QVBoxLayout* _listLayout;
    QWidget* _grid;
    QWidget* _scroll;
    QWidget* _shareChips;
    VoiceBubbleChart* _bubbles;
    VoiceWaveView* _waves;
    VoiceMarbleView* _kingdom = nullptr;
    VoiceMarbleWorldView* _world = nullptr;
    ScreenShareArea* _shares;
    QWidget* _members;
    QHash<QString, VoiceMemberItem*> _rows;
    QHash<QString, VoiceMemberItem*> _tiles;
    bool _background = false;
    QPointer<VoiceMemberMenu> _menu;
    QString _menuIdentity;
};

} // namespace belmiq

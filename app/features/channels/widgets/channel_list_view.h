#pragma once

#include "core/models/channel.h"
#include "features/channels/services/channel_list_controller.h"
#include "features/channels/widgets/channel_column_voice.h"
#include "features/channels/widgets/channel_menu_popup.h"
#include "features/channels/widgets/channel_notification_mode.h"
#include "features/channels/widgets/channel_row_drag.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace belmiq {

class ChannelActions;
class ChannelListHeader;

class ChannelRowsView;
class VoiceControlPanel;
class VoiceMemberActions;
struct ChannelListRow;

// The channel column of the selected community server: the header with the server menu, the
// channels by section with their threads and voice members, and the voice control panel while
// the user is in a voice room. It paints whatever the controller holds at once (the snapshot
// of a server seen before) and follows its changes in place; user actions leave as signals.
class ChannelListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kCrossFadeMs = 220;

    // The controller must outlive the view; `services` are the ones the controller was made with.
    ChannelListView(ChannelListController& controller, ChannelListServices services, QWidget* parent = nullptr);
    ~ChannelListView() override;

    // The shell's new inputs, handed to the controller, and the voice session's flags (the own
    // entry under the connected channel and the control panel); shown together, so the rows are
    // built once.
    void setInputs(ChannelListInputs inputs, ChannelColumnVoice voice);
    // Asks before leaving the server; the default is a themed yes/no dialog.
    void setLeaveConfirmation(std::function<bool(QWidget* parent)> confirm) { _confirmLeave = std::move(confirm); }

    ChannelRowsView& rows() const { return *_rows; }
    ChannelListHeader& header() const { return *_header; }
    VoiceControlPanel& voicePanel() const { return *_voicePanel; }
    // The menu open now, if any.
    ChannelMenuPopup* openMenu() const { return _menu; }
    ChannelActions& actions() const { return *_actions; }
    VoiceMemberActions& memberActions() const { return *_memberActions; }

    QSize sizeHint() const override { return {kWidth, 600}; }

signals:
    // A channel or thread chosen by the user, or picked by the column itself once loaded.
    void channelSelected(const belmiq::Channel& channel);
    void openChannelChat(const belmiq::Channel& channel);
    // A sharing member's mark under a voice channel: join it and watch that member's share.
    void watchShareRequested(const belmiq::Channel& channel, const QString& userId);
    // A sharing participant of the room the user is in: watch the share.
    void watchMemberShare(const QString& identity);
    // A room participant's playback volume set from their menu.
    void memberVolumeChanged(const QString& userId, double volume, const QString& identity);
    void toggleMic();
    void toggleDeafen();
    void leaveVoice();
    void openServerSettings();
    void inviteRequested();
    void leaveServer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool isOwner() const;
    bool canCreateInvites() const;
    void showServerMenu(const QPoint& at);
    void showRowMenu(const ChannelListRow& row, const QPoint& at);
    void fillChannelMenu(ChannelMenuPopup& menu, const Channel& channel);
    void fillThreadMenu(ChannelMenuPopup& menu, const Channel& thread);
    QList<ChannelMenuEntry> managerEntries(const Channel& channel) const;
    void showCategoryMenu(const QString& categoryId, const QPoint& at);
    ChannelMenuPopup* newMenu();
    void chooseMode(const Channel& channel, bool thread, NotificationMode mode);
    QCoro::Task<> changeMode(Channel channel, bool thread, NotificationMode mode, bool wasMuted, bool wasMentionsOnly);
    QCoro::Task<> markUnread(QString channelId);
    QCoro::Task<> moderateThread(Channel thread, bool close);
    void crossFadeRows();

    ChannelListController& _controller;
    ChannelListServices _services;
    ChannelColumnVoice _voice;
    ChannelListHeader* _header;
    ChannelRowsView* _rows;
    VoiceControlPanel* _voicePanel;
    ChannelActions* _actions;
    VoiceMemberActions* _memberActions;
    bool _shownNarrow = false; // the window was narrow when the rows were built
    QPointer<ChannelMenuPopup> _menu;
    QString _shownServerId;
    std::optional<QString> _shownSelectionId;
    std::function<bool(QWidget*)> _confirmLeave;
};

} // namespace belmiq

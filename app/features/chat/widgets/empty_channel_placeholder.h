#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// What an empty channel shows instead of an empty list: a call to invite people when the user
// is alone on the server and may invite, else an invitation to write the first message with
// chips that prefill the composer or open the GIF picker. Until the server's member count is
// known only the background glow is drawn.
class EmptyChannelPlaceholder : public QWidget {
    Q_OBJECT
public:
    enum class Face { glowOnly, invite, firstMessage };

    static constexpr qint64 kAdministrator = 64;
    static constexpr qint64 kCreateInvite = 4096;

    // The permission bits are taken as they stand: before they load they are 0, so the invite
    // face waits for them.
    static Face faceFor(std::optional<int> memberCount, bool serverKnown, qint64 permissions);

    EmptyChannelPlaceholder(const QString& channelName, bool canOpenDiscovery, QWidget* parent = nullptr);

    void setFace(Face face);
    Face face() const { return _face; }

signals:
    void composerTextRequested(const QString& text);
    void gifPickerRequested();
    void inviteRequested();
    void discoveryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildInviteFace(bool canOpenDiscovery);
    QWidget* buildFirstMessageFace(const QString& channelName);
    QPushButton* chip(const QString& emoji, const QString& labelKey);

    QWidget* _column;
    QWidget* _inviteFace;
    QLabel* _inviteSub = nullptr;
    QWidget* _firstMessageFace;
    Face _face = Face::glowOnly;
};

} // namespace belmiq

#pragma once

#include <QWidget>

namespace belmiq {

// The two-segment switch between a voice channel's call view and its text chat. It shows the
// host's choice and reports the user's; the host decides and rebuilds.
class VoiceChatToggle : public QWidget {
    Q_OBJECT
public:
    VoiceChatToggle(QString channelId, bool chatShown, QWidget* parent = nullptr);

    QString channelId() const { return _channelId; }
    bool isChatShown() const { return _chatShown; }
    QSize sizeHint() const override { return {176, 32}; }

signals:
    // True: show the chat.
    void changed(bool showChat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // 0 the call, 1 the chat; -1 outside.
    int segmentAt(const QPoint& point) const;
    QRect segmentRect(int segment) const;
    void choose(bool showChat);

    QString _channelId;
    bool _chatShown;
    int _hovered = -1;
};

} // namespace belmiq

#pragma once

#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

namespace belmiq {

// The 64 px bar on top of the column: the server's name (cross-faded when another server is
// shown), a bell-off mark while the server is muted, and the server menu button.
class ChannelListHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kFadeMs = 220;

    explicit ChannelListHeader(QWidget* parent = nullptr);

    void setServer(const QString& serverId, const QString& name, bool muted);
    QString serverName() const { return _name; }
    bool showsMutedMark() const { return _muted; }
    QAbstractButton* menuButton() const { return _menuButton; }

signals:
    void menuRequested(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintName(QPainter& p, const QString& name, bool muted, qreal opacity) const;

    QString _serverId;
    QString _name;
    bool _muted = false;
    QString _previousName;
    bool _previousMuted = false;
    qreal _fade = 1;
    QVariantAnimation* _fadeAnimation;
    QAbstractButton* _menuButton;
};

} // namespace belmiq

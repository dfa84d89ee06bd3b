#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace belmiq {

class BannerClock;
struct BannerItem;

// Who the account corner shows.
struct AccountPanelInputs {
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    QString status = QStringLiteral("online");
    // Without the core the others see the user offline whatever was chosen, and so does the corner;
    // the chosen status comes back with the connection.
    bool connectionLost = false;
    // The user's nickname and avatar on the selected community server.
    std::optional<QString> nickname;
    std::optional<QString> serverAvatarUrl;
    std::optional<QString> hatId; // the hat the user wears, drawn on the avatar
    std::optional<QString> bannerUserId; // whose banner lies behind the corner
    bool guest = false;
    bool selfHosted = false;
};

// The account corner under the left panel: the user's avatar with the presence dot, name and
// status over the user's banner, which moves while the pointer is over it; a click asks for the
// status menu, the gear for the settings. Self-hosted without a known name it has no identity: a
// grey placeholder that takes no click, without a banner.
class AccountCorner : public QWidget {
    Q_OBJECT
public:
    explicit AccountCorner(QWidget* parent = nullptr);

    void setIdentity(const QString& username, const std::optional<QString>& avatarUrl, const QString& status);
    void setPanel(AccountPanelInputs inputs);

    bool hasIdentity() const;
    // The two lines as drawn.
    QString nameLine() const;
    QString secondLine() const;
    std::optional<QString> avatarUrl() const { return _in.avatarUrl; }
    QToolButton* guestBadge() const { return _guestBadge; }

signals:
    void statusRequested();
    void settingsRequested();
    // The guest badge: the account upgrade.
    void upgradeRequested();
    // A secondary click on the avatar or name: the hat to wear.
    void hatRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect identityArea() const;
    // The banner behind the corner, if it shows one.
    const BannerItem* shownBanner() const;

    std::optional<QString> shownName() const;
    QString shownStatus() const;

    AccountPanelInputs _in;
    QToolButton* _settings;
    QToolButton* _guestBadge;
    BannerClock* _bannerClock;
    bool _hovered = false;
};

} // namespace belmiq

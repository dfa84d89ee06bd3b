#pragma once

// Small views of the world screen: the rolling number, the marble board, a player's face, the
// clan chips, the error banner and the top players list.

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace belmiq {

class MarbleWorldController;
struct WorldClan;
struct WorldPlayer;
struct WorldUsurper;

// The player's marble number; swells and glows while it rolls after a drop.
class MarbleRollingNumber : public QWidget {
    Q_OBJECT
public:
    MarbleRollingNumber(const MarbleWorldController& world, int fontSize, QWidget* parent = nullptr);
    void setFontSize(int size);
    QSize sizeHint() const override;
    QString text() const;
    QColor color() const;
    double swell() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MarbleWorldController& m_world;
    int m_fontSize;
};

// The marble board at 640 : 438, repainted on every frame of the screen's ticker.
class MarbleBoardView : public QWidget {
    Q_OBJECT
public:
    MarbleBoardView(const MarbleWorldController& world, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MarbleWorldController& m_world;
};

// A round avatar with the player's name as its tooltip.
class MarbleFace : public QWidget {
    Q_OBJECT
public:
    MarbleFace(const QString& name, const QString& avatarUrl, double radius, QWidget* parent = nullptr,
               std::optional<QColor> ring = std::nullopt);
    // Makes the face answer clicks (the voice-room member gestures).
    void setActions(std::function<void()> onTap, std::function<void()> onMenu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    QString m_avatar;
    double m_radius;
    std::optional<QColor> m_ring;
    std::function<void()> m_onTap;
    std::function<void()> m_onMenu;
};

// A strip in the danger colour with the message and a close button.
class MarbleErrorBanner : public QWidget {
    Q_OBJECT
public:
    MarbleErrorBanner(std::function<void()> onClose, QWidget* parent = nullptr);
    void setMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
};

using MarbleFaceWrapper = std::function<QWidget*(const WorldPlayer&, QWidget*)>;

namespace marble_world_widgets {
// Players ranked by score, then conquests, then index.
std::vector<WorldPlayer> ranked(const std::vector<WorldPlayer>& players);
QWidget* topPlayers(const std::vector<WorldPlayer>& players, qint64 viewer,
                    const std::optional<WorldUsurper>& usurper, const MarbleFaceWrapper& wrap,
                    QWidget* parent);
QWidget* clanChip(const WorldClan& clan, const QString& label, QWidget* parent);
QWidget* phoneClanChip(const WorldClan& clan, QWidget* parent);
QWidget* clanFaces(const std::vector<const WorldPlayer*>& players, const MarbleFaceWrapper& wrap,
                   QWidget* parent);
QString css(const QColor& color);
} // namespace marble_world_widgets

} // namespace belmiq

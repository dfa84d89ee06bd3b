#pragma once

#include "core/models/server.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace belmiq {

// One public server in discovery: banner, avatar, name, description, category and tag chips,
// activity and a join control that follows the user's relation to the server (banned, joined,
// full, joining or joinable). A supercharged server gets the gold ring, glow and badge.
class DiscoveryServerCard : public QWidget {
    Q_OBJECT
public:
    enum class Variant { normal, featured, featuredDense };
    enum class Control { banned, joined, full, joining, join };

    struct Actions {
        std::function<void()> join;
        std::function<void()> open;
        std::function<void(QString)> tag;      // none: tag chips are inert
        std::function<void(QString)> category; // none: the category chip is inert
        std::function<void()> staffListing;    // none: no staff button
    };
    struct Relation {
        bool joined = false;
        bool joining = false;
        bool banned = false;
        bool full = false;
        bool operator==(const Relation&) const = default;
    };

    // Room around the card's surface for its shadow.
    static constexpr int kShadowMargin = 6;

    DiscoveryServerCard(Server server, Relation relation, Actions actions, Variant variant = Variant::normal,
                        QWidget* parent = nullptr);
    ~DiscoveryServerCard() override;

    void setServer(const Server& server);
    void setRelation(const Relation& relation);
    const Server& server() const { return _server; }
    Control control() const { return controlFor(_server, _relation); }
    bool canOpen() const { return _relation.joined && !_relation.banned; }
    bool isCharged() const { return _charge != nullptr; }
    double chargeValue() const;

    static Control controlFor(const Server& server, const Relation& relation);
    // An absolute address stays; a relative one is joined to the server's API address with
    // exactly one "/" between them; without an API address it stays as it is.
    static QString resolveUrl(const Server& server, const std::optional<QString>& url);
    // The activity line's text.
    static QString activityText(const Server& server);
    // The chip labels in order: the category, the first three tags, then "+N".
    static QStringList chipLabels(const Server& server);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Chip {
        QRectF box;
        QString label;
        std::function<void()> tap;
    };

    QRectF surface() const;
    void syncCharge();
    void refreshControls();
    void placeControls();
    void layoutChips();
    void paintBanner(QPainter& painter, const QRectF& banner);
    void paintAvatar(QPainter& painter, const QPointF& centre, double radius);
    void paintBottomRow(QPainter& painter, const QRectF& row);
    std::optional<QImage> imageOf(const QString& url, QSize bound, bool& failed);

    Server _server;
    Relation _relation;
    Actions _actions;
    Variant _variant;
    bool _hovered = false;
    QVariantAnimation* _charge = nullptr;
    QPushButton* _join = nullptr;
    QToolButton* _staff = nullptr;
    QList<Chip> _chips;
    int _pressedChip = -1;
};

} // namespace belmiq

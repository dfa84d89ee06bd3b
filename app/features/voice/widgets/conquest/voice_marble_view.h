#pragma once

// The conquest game's screen inside a voice room: the marble board, the kingdom map, the
// roster and the round's status. It shows the app's active kingdom session, or plays alone on
// a session of its own while no room is connected, and steps the session every frame.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace belmiq {

class MarbleKingdomSession;

class VoiceMarbleView : public QWidget {
    Q_OBJECT
public:
    // selfId names the local member for a session of its own.
    explicit VoiceMarbleView(std::function<std::string()> selfId, QWidget* parent = nullptr);
    ~VoiceMarbleView() override;

    MarbleKingdomSession* session() const;
    // One frame: steps the session by the time since the last one.
    void tick(double dt);
    // The colour of a player on the board, the map and the roster.
    static QColor colorOf(const std::string& identity);
    // Why a present viewer is not playing, or empty.
    static QString offLine(const MarbleKingdomSession& session, const std::string& selfId);
    static double chuteHalf(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void adopt(MarbleKingdomSession* next, bool owned);
    void onActiveChanged();
    void paintBoard(QPainter& painter, const QRectF& board, double scale);
    void paintMap(QPainter& painter, const QRectF& area);
    std::optional<int> cityAt(QPointF point) const;
    int rosterCount() const;

    std::function<std::string()> m_selfId;
    QPointer<QObject> m_session; // a MarbleKingdomSession
    std::unique_ptr<MarbleKingdomSession> m_own;
    bool m_watching = false;
    int m_ticker = 0;
    qint64 m_lastTickMs = 0;
    enum class Order { none, muster, attack, move };
    void pick(Order order);
    void paintBar(QPainter& painter, const QRectF& bar);

    Order m_order = Order::none;
    std::optional<int> m_source; // the city picked as an order's source
    QRectF m_buttons[3];
    QRectF m_mapArea;
    QTransform m_mapTransform;
};

} // namespace belmiq

#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QVariantAnimation;

namespace belmiq {

// The curtain scene played while a new server is created: the panels close over the app, a
// marquee names the server and tells the stage, and once the home screen shows the new
// server's channels behind it (or after 8 s) the curtain opens. It lasts 1.2 s at least.
class ServerPremiere : public QWidget {
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<std::optional<QString>>()>;
    static constexpr qint64 kMinimumMs = 1200;

    // Plays over `context`'s window; gives what `create` gave (none when the scene was closed
    // early) and throws what it threw. `onCreated` hears the new id as soon as it exists.
    static QCoro::Task<std::optional<QString>> play(QWidget* context, Create create,
                                                    std::function<void(QString)> onCreated, QString name);

    ~ServerPremiere() override;

    int stage() const { return _stage; }
    // 0 reserving, 1 seating, 2 doors (and any other value).
    static QString stageLine(int stage);
    double curtain() const { return _curtain; }
    double marquee() const { return _marquee; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ServerPremiere(QString name, QWidget* window);
    QCoro::Task<> enter();
    QCoro::Task<> leave();
    QCoro::Task<> animate(double& value, double to, int ms, int curve);
    void setStage(int stage);
    void paintPanel(QPainter& painter, bool left, double value);
    void paintMarquee(QPainter& painter);

    QString _name;
    bool _reduceMotion;
    int _stage = 0;
    double _curtain = 0;
    double _marquee = 0;
    QVariantAnimation* _bulbs;
    // False from the moment the scene is being destroyed.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace belmiq

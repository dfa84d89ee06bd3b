#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

namespace belmiq {

// The bridge to a phone's system call screen. Desktops have none: the streams never emit.
class IosCallKit : public QObject {
    Q_OBJECT
public:
    static IosCallKit& instance();

    QCoro::Task<> start() { co_return; }
    QCoro::Task<> reportMuted(bool) { co_return; }

signals:
    void answered(const QVariantMap& call);
    void hungUp(const QVariantMap& call);
    void muted(bool muted);

private:
    IosCallKit() = default;
};

} // namespace belmiq

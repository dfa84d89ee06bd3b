#pragma once

#include "core/services/core_health.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace belmiq {

// The explanation of an unreachable core: no server configured, or one that does not answer.
QString coreUnreachableMessage(const CoreHealthState& state);

// The warning shown while the core server does not answer, with a retry and the way to a
// self-hosted server.
class CoreUnreachableBanner : public QWidget {
    Q_OBJECT
public:
    CoreUnreachableBanner(std::function<void()> onRetry, std::function<void()> onUseRivovur, QWidget* parent = nullptr);

    void setState(const CoreHealthState& state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    CoreHealthState _state;
    QLabel* _title;
    QLabel* _message;
    QPushButton* _retry;
    QPushButton* _useRivovur;
};

} // namespace belmiq

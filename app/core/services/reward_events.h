#pragma once

#include <QObject>

namespace belmiq {

// That the user's rewards changed, and whether a new one should be celebrated: raised by core
// services (feedback can grant a reward) and relayed by the rewards feature.
class RewardEvents : public QObject {
    Q_OBJECT
public:
    static RewardEvents& instance();
    static void notifyChanged(bool celebrate);

signals:
    void changed();
    void celebrate();
};

} // namespace belmiq

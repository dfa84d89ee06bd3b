#pragma once

#include "features/sparks/services/sparks_celebrations.h"
#include "shared/widgets/child_host.h"

#include <QPointer>

namespace belmiq {

class SparksStrike;

// Wraps the app's content and lays the strike of the queue's current credit over all of it;
// the strike's end finishes that credit, and the next one starts its own strike.
class SparksStrikeHost : public ChildHost {
    Q_OBJECT
public:
    explicit SparksStrikeHost(QWidget* child, QWidget* parent = nullptr);

    // The strike shown now, or null.
    SparksStrike* strike() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    QPointer<SparksStrike> _strike;
    SparksCreditRef _shown;
};

} // namespace belmiq

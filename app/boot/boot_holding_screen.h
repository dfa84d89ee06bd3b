#pragma once

#include <QWidget>

namespace belmiq {

// Shown in the empty window when a boot step stalls: a spinner, "Belmiq is still
// starting" and the step it waits on. English only, no theme: nothing is loaded yet.
class BootHoldingScreen : public QWidget {
    Q_OBJECT
public:
    explicit BootHoldingScreen(const QString& step, QWidget* parent = nullptr);
};

} // namespace belmiq

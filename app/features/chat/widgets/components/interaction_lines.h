#pragma once

#include "core/models/interaction.h"

#include <QWidget>

namespace belmiq {

class BusyRing;

// The faint line over an answer only the user sees: a crossed-out eye and "interaction_only_you".
class EphemeralMarker : public QWidget {
    Q_OBJECT
public:
    explicit EphemeralMarker(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;
};

// While the bot thinks: a small turning ring and "interaction_thinking"; when it never answered:
// an error mark and "interaction_no_response"; nothing for any other state.
class InteractionThinking : public QWidget {
    Q_OBJECT
public:
    explicit InteractionThinking(QWidget* parent = nullptr);

    void setState(std::optional<InteractionState> state);
    // The text shown, empty when none.
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    std::optional<InteractionState> _state;
    BusyRing* _ring = nullptr;
};

} // namespace belmiq

#pragma once

#include "shared/widgets/home_icons.h"

#include <QWidget>

class QLabel;

namespace belmiq {

// A centred explanation of an empty list: a 64 px icon, the message and, when given, a way
// out, 16 px apart, all in the secondary text colour.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIcon = 64;
    static constexpr int kGap = 16;

    // `action` (or none) is reparented to the state.
    EmptyState(HomeIcon icon, const QString& message, QWidget* action = nullptr, QWidget* parent = nullptr);

    QWidget* iconView() const { return _icon; }
    QLabel* message() const { return _message; }

private:
    QWidget* _icon;
    QLabel* _message;
};

// A centred 32 px busy ring over its message, 16 px apart unless told.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRing = 32;
    static constexpr int kGap = 16;

    explicit LoadingOverlay(const QString& message, int gap = kGap, QWidget* parent = nullptr);

    QWidget* ring() const { return _ring; }
    QLabel* message() const { return _message; }

private:
    QWidget* _ring;
    QLabel* _message;
};

} // namespace belmiq

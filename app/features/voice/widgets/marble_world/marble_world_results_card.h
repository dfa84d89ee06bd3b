#pragma once

// How a finished world round reaches the user: a snack bar with the headline and a view action,
// and a card with the whole result (the clan's place, the user's score, rank and rewards, what the
// clan won) that offers to open the world game.

#include "features/voice/games/marble_world/client/round_results.h"

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <qcoro/qcorotask.h>

namespace belmiq {

struct TransientNotice;

QString roundResultHeadline(const RoundResult& result);

class RoundResultCard : public QDialog {
    Q_OBJECT
public:
    explicit RoundResultCard(const RoundResult& result, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Opens the card over `parent`; true only when it was closed with its open button.
QCoro::Task<bool> showRoundResultCard(QWidget* parent, RoundResult result);
// The snack bar announcing a result; it stays until acted on or dismissed.
TransientNotice roundResultSnackBar(const RoundResult& result, std::function<void()> onView);
// The trophy that stands before the snack bar's headline, in the card's accent.
QPixmap roundResultSnackBarIcon(const RoundResult& result);

} // namespace belmiq

#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace belmiq {

// Whether a Sparks purchase may go on: only for a real account with a confirmed address. A
// guest is offered the upgrade dialog; an unconfirmed address brings the reminder strip back
// and, where `context` has a notice host, a notice. Never throws.
QCoro::Task<bool> ensureCanBuy(QWidget* context);

// Above the offers of the views that sell Sparks: visible to guests only, it opens the upgrade
// dialog.
class GuestBuyNotice : public QWidget {
    Q_OBJECT
public:
    explicit GuestBuyNotice(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    bool _shownCaptured = false;
};

} // namespace belmiq

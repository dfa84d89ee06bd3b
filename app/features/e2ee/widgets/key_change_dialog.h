#pragma once

#include "core/crypto/e2ee_service.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class E2eeBusyButton;
class SafetyNumberView;

// Shown when a partner's published identity key is no longer the one pinned for them: explains
// the change, shows the safety number with their current key, and pins that very key when the
// user accepts it. Sending in the conversation stays paused until then.
class KeyChangeDialog : public QWidget {
    Q_OBJECT
public:
    KeyChangeDialog(std::optional<QString> partnerName, QString partnerId, E2eeService& service = E2eeService::instance(),
                    QWidget* parent = nullptr);

    SafetyNumberView* view() const { return _view; }
    bool busy() const { return _busy; }

private:
    void accept();

    QString _partnerId;
    E2eeService& _service;
    SafetyNumberView* _view;
    E2eeBusyButton* _accept = nullptr;
    QWidget* _notNow = nullptr;
    bool _busy = false;
};

// True when the new key was accepted, false for not now and close, none when dismissed.
QCoro::Task<std::optional<bool>> showKeyChangeDialog(QWidget* context, std::optional<QString> partnerName,
                                                     QString partnerId);

} // namespace belmiq

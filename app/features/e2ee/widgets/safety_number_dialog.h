#pragma once

#include "core/crypto/e2ee_service.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class SafetyNumberView;

// The safety number of a conversation partner, to compare with theirs.
class SafetyNumberDialog : public QDialog {
    Q_OBJECT
public:
    SafetyNumberDialog(std::optional<QString> partnerName, QString partnerId, E2eeService& service = E2eeService::instance(),
                       QWidget* parent = nullptr);

    SafetyNumberView* view() const { return _view; }

private:
    SafetyNumberView* _view;
};

// Shows the dialog modally over `parent`'s window; completes when it closes.
QCoro::Task<> showSafetyNumberDialog(QWidget* parent, std::optional<QString> partnerName, QString partnerId);

// The name a dialog speaks of: the partner's, else "This contact".
QString e2eePartnerName(const std::optional<QString>& name);

} // namespace belmiq

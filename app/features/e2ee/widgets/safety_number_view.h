#pragma once

#include "core/crypto/e2ee_service.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

enum class SafetyNumberLoad { loading, ready, unavailable };

// Computed together from the partner's key as the directory published it.
struct SafetyNumberResult {
    QString partnerIdentityKey;
    QString number;    // 60 digits
    QString qrPayload; // base64
};

// Loads the partner's published identity key and computes the safety number and its QR payload
// with the own identity, handing the load state to the host's builder with a retry action.
class SafetyNumberView : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(SafetyNumberLoad load, const std::optional<SafetyNumberResult>& result,
                                           std::function<void()> retry)>;

    SafetyNumberView(QString partnerId, Builder builder, E2eeService& service = E2eeService::instance(), QWidget* parent = nullptr);

    SafetyNumberLoad load() const { return _load; }
    const std::optional<SafetyNumberResult>& result() const { return _result; }
    void retry();

signals:
    void loadChanged(belmiq::SafetyNumberLoad load);

private:
    QCoro::Task<> fetch();
    void present(SafetyNumberLoad load);

    QString _partnerId;
    Builder _builder;
    E2eeService& _service;
    SafetyNumberLoad _load = SafetyNumberLoad::loading;
    std::optional<SafetyNumberResult> _result;
    qint64 _generation = 0;
    QPointer<QWidget> _shown;
};

// The number in groups of five, selectable, with a copy button, and its QR code.
class SafetyNumberBody : public QWidget {
    Q_OBJECT
public:
    SafetyNumberBody(const SafetyNumberResult& result, const QString& label, QWidget* parent = nullptr);
};

// What a peer's published key and the own identity make; none when a key text is malformed.
std::optional<SafetyNumberResult> computeSafetyNumber(const QString& ownKey, const QString& ownId,
                                                      const QString& partnerKey, const QString& partnerId);

} // namespace belmiq

#pragma once

#include "core/crypto/e2ee_service.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace belmiq {

class E2eeBusyButton;

// The message a restore outcome other than ok shows; empty for ok.
QString restoreErrorText(const RestoreResult& result);
// How many words the field holds, separated by any white space.
int phraseWordCount(const QString& text);

// Gets the account's identity back onto this device from its twelve-word recovery phrase, or,
// when the phrase is lost, starts over with a new key after an explicit warning.
class E2eeRestoreFlow : public QWidget {
    Q_OBJECT
public:
    // `knownFingerprint`: the key this device held and lost, shown so the user knows which is wanted.
    E2eeRestoreFlow(E2eeService& service, std::optional<QString> knownFingerprint, QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    bool startingOver() const { return _startOver; }
    QString error() const { return _error; }

private:
    void retranslate();
    void refresh();
    QCoro::Task<> submit();
    QCoro::Task<> startOver();

    E2eeService& _service;
    std::optional<QString> _fingerprint;
    bool _busy = false;
    QString _error; // translated
    bool _startOver = false;
    bool _acknowledged = false;

    QWidget* _restorePage;
    QWidget* _startOverPage;
    QLabel* _headline;
    QLabel* _body;
    QLabel* _knownKey;
    QPlainTextEdit* _field;
    QLabel* _counter;
    QLabel* _restoreError;
    E2eeBusyButton* _submit;
    QPushButton* _lost;
    QLabel* _startOverTitle;
    QLabel* _startOverBody;
    QCheckBox* _ack;
    QLabel* _startOverError;
    QPushButton* _createNew;
    QPushButton* _cancel;
};

// Opens the flow in the dialog shell: true once the identity was restored here or replaced by a
// new one, none when the dialog was closed otherwise.
QCoro::Task<std::optional<bool>> showE2eeRestoreFlow(QWidget* context, std::optional<QString> knownFingerprint,
                                                     E2eeService& service);

} // namespace belmiq

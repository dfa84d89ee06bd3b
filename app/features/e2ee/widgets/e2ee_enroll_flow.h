#pragma once

#include "core/crypto/e2ee_service.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

class Clock;
class E2eeBusyButton;

// Turns encryption on: explains what it covers, shows a fresh twelve-word recovery phrase once,
// has two of its words typed back, then commits the enrolment. Nothing is stored or sent
// before that commit; an abandoned flow leaves nothing behind.
class E2eeEnrollFlow : public QWidget {
    Q_OBJECT
public:
    enum class Step { intro, phrase, confirm };
    // A copied phrase leaves the clipboard after this long, unless something else replaced it.
    static constexpr qint64 kClipboardClearMs = 60000;

    // `rotate`: the commit replaces an identity that is already published. Unset clock: the process's.
    E2eeEnrollFlow(E2eeService& service, bool rotate, Clock* clock = nullptr, QWidget* parent = nullptr);

    Step step() const { return _step; }
    bool busy() const { return _busy; }
    bool copied() const { return _copied; }
    QString error() const { return _error; }
    // The 1-based word positions to type back, ascending; empty before the confirmation.
    const QList<int>& positions() const { return _positions; }
    // The field of a position once it was drawn; null before.
    QLineEdit* wordField(int position) const { return _fields.value(position); }

private:
    QWidget* buildIntro();
    QWidget* buildPhrase();
    QWidget* buildConfirm();
    void retranslate();
    void refresh();
    void setError(const QString& key);
    void prepare();
    void copyPhrase();
    void startConfirmation();
    QCoro::Task<> checkAndCommit();

    E2eeService& _service;
    bool _rotate;
    Clock* _clock;
    Step _step = Step::intro;
    std::optional<PendingEnrollment> _pending;
    bool _busy = false;
    QString _error; // a translation key
    bool _copied = false;
    QList<int> _positions;
    QMap<int, QLineEdit*> _fields;

    QWidget* _intro;
    QWidget* _phrase;
    QWidget* _confirm;
    QList<QLabel*> _introBullets;
    QLabel* _introTitle = nullptr;
    QLabel* _introError = nullptr;
    E2eeBusyButton* _continue = nullptr;
    QLabel* _phraseTitle = nullptr;
    QLabel* _phraseBody = nullptr;
    QGridLayout* _words = nullptr;
    QPushButton* _copy = nullptr;
    QLabel* _phraseWarning = nullptr;
    QPushButton* _written = nullptr;
    QLabel* _confirmTitle = nullptr;
    QLabel* _confirmBody = nullptr;
    QVBoxLayout* _fieldColumn = nullptr;
    QLabel* _confirmError = nullptr;
    E2eeBusyButton* _done = nullptr;
    QPushButton* _back = nullptr;
};

// Two distinct word positions from 1 to 12, each drawn from the system's secure generator,
// in ascending order.
QList<int> drawConfirmPositions();

// Opens the flow in the dialog shell over `context`'s window: true once the enrolment was
// committed, none when the dialog was closed any other way.
QCoro::Task<std::optional<bool>> showE2eeEnrollFlow(QWidget* context, E2eeService& service, bool rotate = false);

} // namespace belmiq

#pragma once

#include "core/utils/json.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace belmiq {

class BusyRing;

// Reports a user or a message to the core service's moderators: one reason of a fixed list,
// optional details of at most 500 characters, and a red submit button. A refusal keeps the
// dialog open with the reason and the details as they were.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxDetails = 500;
    static const QStringList& reasons();

    ReportDialog(QString targetType, QString targetId, Json context, bool disclosesPlaintext,
                 QWidget* parent = nullptr);

    QString reason() const { return _reason; }
    bool isBusy() const { return _busy; }
    void submit();

signals:
    // A submission ended, with the notice it showed.
    void settled(const QString& notice);

private:
    QCoro::Task<> send();
    void setBusy(bool busy);

    QString _targetType;
    QString _targetId;
    Json _context;
    QString _reason = QStringLiteral("spam");
    bool _busy = false;
    QList<QAbstractButton*> _radios;
    QPlainTextEdit* _details = nullptr;
    QLabel* _counter = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _submit = nullptr;
    BusyRing* _spinner = nullptr;
};

// Shows the report dialog modally over `parent` (a click outside closes it) and returns when
// it closes.
QCoro::Task<> showReportDialog(QWidget* parent, Json reportContext, QString targetId, QString targetType,
                               bool disclosesPlaintext = false);

} // namespace belmiq

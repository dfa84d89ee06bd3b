#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// Tells the user they were removed from the server they had open: banned when the reason is
// "ban" (with the moderator's reason when one was given), kicked otherwise. One action, "ok".
class KickedBannedDialog : public QDialog {
    Q_OBJECT
public:
    KickedBannedDialog(const QString& reason, const QString& banReason, QWidget* parent = nullptr);

    // Opens it over `parent`; completes when it closed.
    static QCoro::Task<> inform(QWidget* parent, QString reason, QString banReason);
};

} // namespace belmiq

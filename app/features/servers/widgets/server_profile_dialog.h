#pragma once

#include "core/models/server.h"

#include <QDialog>
#include <qcoro/qcorotask.h>

namespace belmiq {

// A read-only card of a community server for any member: banner, icon, name, description,
// tags, and the member count, visibility, creation and join dates.
class ServerProfileDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerProfileDialog(const Server& server, QWidget* parent = nullptr);

    // Opens it over the window of `parent` and waits until it closes.
    static QCoro::Task<> openFor(QWidget* parent, Server server);
};

// An ISO 8601 date-time as the current language writes a short date ("Mar 5, 2026"); text
// that does not parse, unchanged.
QString serverProfileDate(const QString& isoText);

} // namespace belmiq

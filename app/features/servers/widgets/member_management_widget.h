#pragma once

#include "core/models/member.h"
#include "core/models/server.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;

namespace belmiq {

class ModerationListArea;

// The Members tab: the server's members with a count and a search, each row with the
// moderation the viewer may take on it (nickname, roles, time-out, kick, ban).
class MemberManagementWidget : public QWidget {
    Q_OBJECT
public:
    explicit MemberManagementWidget(Server server, QWidget* parent = nullptr);

    ModerationListArea* area() const { return _area; }
    // The action values of the member's menu, empty when the row has none.
    QStringList menuEntriesFor(const Member& member) const;

private:
    void showMembers();
    void openMenu(const QString& userId, const QPoint& globalPos);
    QCoro::Task<> run(Member member, QString action);
    QCoro::Task<> confirmKick(Member member);
    // Reloads the members and, as a ban may have joined them, the bans.
    void refreshMembers();
    const Member* memberById(const QString& userId) const;

    Server _server;
    QLabel* _header;
    QLineEdit* _search;
    QString _query;
    ModerationListArea* _area;
};

} // namespace belmiq

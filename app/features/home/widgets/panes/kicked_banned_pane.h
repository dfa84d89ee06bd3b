#pragma once

#include "features/home/models/home_state.h"
#include "shared/widgets/status_pane.h"

class QLabel;
class QPushButton;

namespace belmiq {

// How the user left a server, read from the event's record: a ban when "reason" is "ban",
// else a kick. Only a ban carries its reason; a kick's is never shown.
struct KickBanNotice {
    bool banned = false;
    QString banReason;

    static KickBanNotice of(const RemovalRecord& record);
    QString titleKey() const { return banned ? QStringLiteral("banned_from_server") : QStringLiteral("kicked_from_server"); }
    // "Reason: …" for a ban with a reason, else empty.
    QString reasonLine() const;
};

// The centre's notice that the user was kicked from or banned on the selected server.
class KickedBannedPane : public StatusPane {
    Q_OBJECT
public:
    KickedBannedPane(const RemovalRecord& record, bool selfHosted, QWidget* parent = nullptr);
    void setRecord(const RemovalRecord& record);

signals:
    void removeRequested();

private:
    void retranslate();
    KickBanNotice _notice;
    bool _selfHosted;
};

// The same notice, drawn small for the server column of the left panel. It always offers
// "remove from list", also for a self-hosted server.
class SidebarKickedBannedNotice : public QWidget {
    Q_OBJECT
public:
    explicit SidebarKickedBannedNotice(const RemovalRecord& record, QWidget* parent = nullptr);

    QString title() const;
    QString reasonText() const;
    QPushButton* removeButton() const { return _remove; }

signals:
    void removeRequested();

private:
    void retranslate();

    class IconView;
    KickBanNotice _notice;
    QLabel* _title;
    QLabel* _reason;
    QPushButton* _remove;
};

} // namespace belmiq

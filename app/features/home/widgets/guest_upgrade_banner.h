#pragma once

#include <QFrame>

namespace belmiq {

// The strip at the top of the page that invites a guest who just joined a server to create an
// account: "upgrade_account_cta" hides it and asks for the upgrade dialog, "cancel" hides it.
class GuestUpgradeBanner : public QFrame {
    Q_OBJECT
public:
    explicit GuestUpgradeBanner(QWidget* parent = nullptr);

signals:
    void upgradeRequested();
};

} // namespace belmiq

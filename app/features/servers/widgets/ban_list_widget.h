#pragma once

#include "core/models/server.h"
#include "core/services/server_settings_changes.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;

namespace belmiq {

class BansNotifier;
class BusyRing;
class ModerationListArea;
class SwitchRow;

// The Bans tab: the guest policy for those who may change it, then every ban of the selected
// server with its reason and date, each with Unban.
class BanListWidget : public QWidget {
    Q_OBJECT
public:
    explicit BanListWidget(QWidget* parent = nullptr);

    ModerationListArea* area() const { return _area; }

private:
    QWidget* buildGuestPolicy();
    void showPolicy();
    void showBans();
    QCoro::Task<> loadPolicy();
    // Shows the changed value at once and saves it; the old values come back on a refusal.
    void changePolicy(std::optional<bool> allowGuests, std::optional<int> autokickDays);
    QCoro::Task<> savePolicy(ServerSettingsChanges change, std::optional<bool> allowBefore, int daysBefore);
    QCoro::Task<> loadName(QString userId);
    QCoro::Task<> confirmUnban(QString userId);
    QString titleOf(const Ban& ban) const;

    BansNotifier& _bans;
    // The policy: none until loaded.
    std::optional<bool> _allowGuests;
    int _autokickDays = 0;
    bool _saving = false;
    bool _policyFailed = false;
    QWidget* _policyPending = nullptr;
    BusyRing* _policyRing = nullptr;
    QPushButton* _retry = nullptr;
    QWidget* _policyLoaded = nullptr;
    SwitchRow* _allowRow = nullptr;
    QComboBox* _autokick = nullptr;
    ModerationListArea* _area;
    // Display names of banned users, once their profiles arrived.
    QHash<QString, QString> _names;
    QSet<QString> _asked;
};

} // namespace belmiq

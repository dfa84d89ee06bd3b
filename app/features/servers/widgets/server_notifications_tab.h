#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace belmiq {

class ServerSettingsScreen;
class SwitchRow;

// The notifications tab: what the community's push notifications carry (core mode only) and
// whether voice activity shows on its icon. Each switch saves its one setting at once, and the
// opener reloads its server list whatever the outcome.
class ServerNotificationsTab : public QWidget {
    Q_OBJECT
public:
    explicit ServerNotificationsTab(ServerSettingsScreen& screen, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Setting { push, content, senderName, voiceActivity };

    QCoro::Task<> load();
    QCoro::Task<> save(Setting setting, bool on);
    QWidget* buildForm(bool push, bool content, bool senderName, bool voiceActivity);
    SwitchRow* addSwitch(class QVBoxLayout* column, Setting setting, const QString& key, bool on);
    void refresh();

    ServerSettingsScreen& _screen;
    bool _loaded = false;
    bool _loading = false;
    QStackedLayout* _stack = nullptr;
    SwitchRow* _push = nullptr;
    SwitchRow* _content = nullptr;
    SwitchRow* _senderName = nullptr;
};

} // namespace belmiq

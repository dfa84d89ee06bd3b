#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QStackedLayout;

namespace belmiq {

class ServerSettingsScreen;

// The automatic spam timeout of a community: how many messages a member may send in a minute
// before the server puts them in timeout (0: never), and for how long.
struct SpamTimeoutSettings {
    qint64 maxPerMinute = 0;
    qint64 timeoutSeconds = 300;

    static const QList<qint64>& rateChoices();
    // Seconds and the key of their label.
    static const QList<QPair<qint64, QString>>& timeoutChoices();
    // Numbers are cut to integers; anything else keeps the default.
    static SpamTimeoutSettings read(const Json& settings);
    // What the drop-downs show: a stored value outside the choices shows as off, or 5 minutes.
    qint64 shownRate() const;
    qint64 shownTimeout() const;
};

// The moderation tab: the spam rate and the timeout it gives; each choice saves both at once.
class ServerModerationTab : public QWidget {
    Q_OBJECT
public:
    explicit ServerModerationTab(ServerSettingsScreen& screen, QWidget* parent = nullptr);

    const SpamTimeoutSettings& settings() const { return _settings; }

private:
    QCoro::Task<> load();
    QCoro::Task<> save();
    QWidget* buildForm();
    void refresh();

    ServerSettingsScreen& _screen;
    SpamTimeoutSettings _settings;
    QStackedLayout* _stack = nullptr;
    QComboBox* _rate = nullptr;
    QComboBox* _timeout = nullptr;
};

} // namespace belmiq

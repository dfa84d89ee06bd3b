#pragma once

#include "core/utils/json.h"

#include <QDialog>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// What there is to know about a public bot before adding it: about, commands, the permissions
// it asks for and where it comes from, with an add button. Shows the catalogue's object first
// and lays the core server's full record over it once that arrives. Named "bot_details".
class BotDetailsView : public QDialog {
    Q_OBJECT
public:
    BotDetailsView(Json bot, QWidget* parent = nullptr);

    const Json& shownBot() const { return _bot; }

    // Completes when the view closed; `onAdd` runs after it closed through its add button.
    static QCoro::Task<> show(QWidget* parent, Json bot, std::function<void()> onAdd);

private:
    QCoro::Task<> load();
    QCoro::Task<> loadOwner(QString ownerId);
    void rebuild();
    QWidget* buildBody();

    Json _catalogue;
    Json _bot;
    bool _detailsLoaded = false;
    bool _loading = true;
    QString _owner;
    QVBoxLayout* _bodyHost;
    QWidget* _body = nullptr;
    bool _addChosen = false;
};

} // namespace belmiq

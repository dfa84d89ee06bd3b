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
// On a narrow window it is a sheet across the window's foot, with a grab handle for a close
// button.
class BotDetailsView : public QDialog {
    Q_OBJECT
public:
    BotDetailsView(Json bot, bool asSheet, QWidget* parent = nullptr);

    const Json& shownBot() const { return _bot; }
    bool isSheet() const { return _asSheet; }

    // A sheet on a narrow window, else a dialog. Completes when the view closed; `onAdd` runs
    // after it closed through its add button.
    static QCoro::Task<> show(QWidget* parent, Json bot, std::function<void()> onAdd);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A sheet stands on the bottom edge of its window, whatever its content makes of its height.
    void pinToWindowBottom();
    QCoro::Task<> load();
    QCoro::Task<> loadOwner(QString ownerId);
    void rebuild();
    QWidget* buildBody();

    bool _asSheet;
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

#pragma once

#include "core/utils/json.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;

namespace belmiq {

// Which bot to add to a server: the given bots with a search over names and descriptions; the
// user's own bots stand out. Named "bot_picker_dialog", its rows "bot_pick_<id>".
class BotPickerDialog : public QDialog {
    Q_OBJECT
public:
    BotPickerDialog(QList<Json> bots, QSet<QString> ownIds, QWidget* parent = nullptr);

    std::optional<Json> chosen() const { return _chosen; }

    static QCoro::Task<std::optional<Json>> ask(QWidget* parent, QList<Json> bots, QSet<QString> ownIds);

private:
    void rebuildRows();

    QList<Json> _bots;
    QSet<QString> _ownIds;
    QLineEdit* _search;
    QVBoxLayout* _rows;
    std::optional<Json> _chosen;
};

} // namespace belmiq

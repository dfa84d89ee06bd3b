#pragma once

#include "core/services/activity/game_candidates.h"
#include "core/services/activity/game_names.h"
#include "features/home/utils/game_rows.h"

#include <QDialog>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// The games whose play may be shared: added by hand or detected, each with its share switch,
// and those added by hand removable; new ones come from the add-game dialog. Follows every
// write of the library. The settings' general tab shows it while game sharing is on.
class GameLibraryPanel : public QWidget {
    Q_OBJECT
public:
    explicit GameLibraryPanel(QWidget* parent = nullptr);

    const QList<GameRow>& rows() const { return _rows; }
    bool isLoading() const { return _loading; }

signals:
    // After each change the user made here.
    void changed();

private:
    QCoro::Task<> reload();
    void showRows();
    QWidget* rowView(const GameRow& row);
    QCoro::Task<> setShared(GameRow row, bool shared);
    QCoro::Task<> remove(GameRow row);
    QCoro::Task<> add();

    bool _loading = true;
    QList<GameRow> _rows;
    QVBoxLayout* _list;
};

// Picks a program with a window open and names it; closes with the name and process.
class AddGameDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddGameDialog(QWidget* parent = nullptr);

    struct Choice {
        QString name;
        QString process;
    };
    std::optional<Choice> choice() const { return _choice; }
    QLineEdit* search() const { return _search; }
    QLineEdit* nameField() const { return _name; }
    QLabel* error() const { return _error; }
    QListWidget* candidates() const { return _list; }
    QPushButton* addButton() const { return _add; }
    bool isLoading() const { return _loading; }

private:
    QCoro::Task<> load();
    void showCandidates();
    void select(const GameCandidate& candidate);
    void submit();

    QLineEdit* _search;
    QListWidget* _list;
    QLabel* _empty;
    QLineEdit* _name;
    QLabel* _error;
    QPushButton* _add;
    QList<WindowedProcess> _windows;
    QList<GameCandidate> _shown;
    bool _loading = true;
    std::optional<QString> _selectedProcess;
    std::optional<Choice> _choice;
};

// The text of a refusal, shown under the name field.
QString gameRefusalText(GameAddRefusal refusal);

} // namespace belmiq

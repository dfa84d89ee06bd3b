#pragma once

#include "core/models/member.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class HatSelectGrid;

// Picks the hat a member wears on a self-hosted server, from those their roles grant, or none.
// One pick: the dialog then waits for it to be saved and closes; a failed save leaves it open
// and deaf to more picks.
class WearHatDialog : public QDialog {
    Q_OBJECT
public:
    using OnPick = std::function<QCoro::Task<>(std::optional<QString> hatId)>;

    WearHatDialog(const Member& member, OnPick onPick, QWidget* parent = nullptr);

    const QStringList& available() const { return _available; }
    const std::optional<QString>& selected() const { return _selected; }
    bool isBusy() const { return _busy; }

private:
    QCoro::Task<> pick(std::optional<QString> hatId);

    QStringList _available;
    std::optional<QString> _selected;
    bool _busy = false;
    OnPick _onPick;
    HatSelectGrid* _grid = nullptr;
};

QCoro::Task<> showWearHatPicker(QWidget* parent, Member member, WearHatDialog::OnPick onPick);

} // namespace belmiq

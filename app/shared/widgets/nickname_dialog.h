#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

// Asks a moderator for a member's nickname, prefilled with `current`: the trimmed text once
// Save was chosen (empty clears it), none when cancelled. Enter in the field does not save.
// Its parts are named `change_nickname_dialog`, `_field`, `_cancel` and `_confirm`.
QCoro::Task<std::optional<QString>> askNickname(QWidget* parent, QString current);

} // namespace belmiq

#pragma once

#include "core/utils/json.h"
#include "shared/widgets/dialog_outcome.h"

#include <functional>
#include <optional>

namespace belmiq {

// Opens `dialog` as openDialogAndWait does, for a dialog that answers values: `values` is read
// as the dialog is accepted (a dialog that deletes itself on close is gone once the wait ends);
// none when it was refused, dismissed or destroyed.
QCoro::Task<std::optional<Json>> openDialogAndTakeValues(QDialog* dialog, std::function<Json()> values,
                                                         OutsideClick outside = OutsideClick::ignored);

} // namespace belmiq

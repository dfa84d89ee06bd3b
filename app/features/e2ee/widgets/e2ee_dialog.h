#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace belmiq {

// Opens `content` under the title of `titleKey` in the dialog shell over `context`'s window and
// gives the bool the content closed it with (closeRivovurDialog); none when the user closed it.
QCoro::Task<std::optional<bool>> showE2eeDialog(QWidget* context, QString titleKey,
                                                std::function<QWidget*()> content);

} // namespace belmiq

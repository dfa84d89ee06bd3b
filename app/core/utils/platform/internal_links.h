#pragma once

#include "core/utils/platform/link_recognisers.h"

#include <QString>

#include <optional>

class QWidget;

namespace belmiq {

// Opens a link inside the app instead of the browser; false leaves it to the caller.
bool tryOpenInternalLink(QWidget* context, const QString& url);
bool openJoinLink(QWidget* context, const QString& link, const std::optional<QString>& slug = std::nullopt);

} // namespace belmiq

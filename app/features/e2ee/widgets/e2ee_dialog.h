#pragma once

#include <QString>

#include <any>
#include <optional>

class QWidget;

namespace belmiq {

// The page of an encryption dialog in the dialog shell: the title of `titleKey` over `content`.
QWidget* e2eeDialogPage(const QString& titleKey, QWidget* content);
// The bool an encryption screen closed its dialog with (closeRivovurDialog); none when the user
// closed it.
std::optional<bool> e2eeDialogAnswer(const std::any& closedWith);

} // namespace belmiq

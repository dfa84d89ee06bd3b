#pragma once

#include <QObject>
#include <functional>

namespace belmiq::l10n {

// Runs retranslate now and again after every change of the current language, for
// as long as owner lives. Views set their texts inside it, so a language chosen
// at run time shows at once without rebuilding the view (and losing its state).
void followLanguage(QObject* owner, std::function<void()> retranslate);

} // namespace belmiq::l10n

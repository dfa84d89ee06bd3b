#pragma once

#include <functional>

class QObject;

namespace belmiq {

// Runs `apply` now and again whenever the app's palette changes, for as long as `owner` lives.
// For colours a widget copies out of AppColors into its own palette, style sheet or pictures:
// a change of the application's palette reaches none of those by itself.
void followPalette(QObject* owner, std::function<void()> apply);

} // namespace belmiq

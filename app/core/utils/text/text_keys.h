#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// Translation keys of the texts that the message text helpers show. The helpers take a Translate
// function instead of reaching for the translation table, so they stay pure and testable.
namespace belmiq {

using Translate = std::function<QString(const QString& key)>;

namespace text_keys {
inline constexpr QStringView today = u"today";
inline constexpr QStringView yesterday = u"yesterday";
inline constexpr QStringView hiddenRoll = u"dnd_hidden_roll";
inline constexpr QStringView rollInvalidNotation = u"roll_invalid_notation";
inline constexpr QStringView rollTooLarge = u"roll_too_large";
inline constexpr QStringView forwardFailed = u"forward_failed";
} // namespace text_keys

} // namespace belmiq

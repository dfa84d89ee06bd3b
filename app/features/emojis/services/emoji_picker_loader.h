#pragma once

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace belmiq {

class EmojiPickerState;

// Fills an open picker: at once the most-used and unicode sections; then, unless it serves a
// direct message, the current server's emoji policy; then the personal emojis, the current
// server's and, one section per request as it answers, every other server's. Every failure
// leaves out what it would have loaded; the load stops when the state goes, except that other
// servers' emojis still enter the shared cache.
QCoro::Task<> loadEmojiPicker(QPointer<EmojiPickerState> state);

} // namespace belmiq

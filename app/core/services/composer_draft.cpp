/*
 * Ties a text field to a stored draft in both directions. attach() connects to the field's changes
 * and then reads the store once; after that onChanged() either writes a blank text at once or
 * restarts a timer that ends in write(). A non-zero _timer marks a change still waiting to be
 * saved, and flush(), restore() and dispose() all go by it. The field is held by a guarded
 * pointer, so write() does nothing once the field is gone.
 */
#include "core/services/composer_draft.h"

#include "core/utils/clock.h"
#include "core/utils/plain_text_field.h"

#include <QPlainTextEdit>

namespace belmiq {

ComposerDraft::ComposerDraft(QPlainTextEdit& composer, DraftKey key, DraftStore& store, Busy busy, QObject* parent)
    : QObject(parent), _composer(&composer), _key(std::move(key)), _store(store), _busy(std::move(busy)) {}

ComposerDraft::~ComposerDraft() {
    if (!_disposed)
        dispose();
}

void ComposerDraft::attach() {
    _watch = connect(_composer, &QPlainTextEdit::textChanged, this, &ComposerDraft::onChanged);
    const QString stored = _store.load(_key).value_or(QString());
    if (_disposed || !_composer)
        return;
    // Set before write(), which otherwise refuses a blank text such as a single space.
    _loaded = true;
    // Text typed before the draft arrived wins over it, blanks included.
    if (!plainTextOf(*_composer).isEmpty())
        write();
    else if (!stored.isEmpty())
        fill(stored);
}

void ComposerDraft::onChanged() {
    if (_busy())
        return;
    cancelTimer();
    if (plainTextOf(*_composer).trimmed().isEmpty()) {
        write(); // a cleared composer drops its draft at once
        return;
    }
    _timer = Clock::instance().singleShot(kDebounceMs, this, [this] { write(); });
}

void ComposerDraft::write() {
    _timer = 0;
    if (_busy() || !_composer)
        return;
    const QString text = plainTextOf(*_composer);
    // A blank composer never removes a draft that has not been read yet.
    if (!_loaded && text.trimmed().isEmpty())
        return;
    _store.save(_key, text);
}

void ComposerDraft::fill(const QString& text) {
    setPlainTextOf(*_composer, text, int(text.size()));
}

void ComposerDraft::cancelTimer() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void ComposerDraft::flush() {
    // No timer means nothing is pending, so the stored draft is not written again.
    if (_timer == 0)
        return;
    cancelTimer();
    write();
}

void ComposerDraft::restore() {
    cancelTimer();
    const QString stored = _store.load(_key).value_or(QString());
    if (!_disposed && _composer && !_busy() && plainTextOf(*_composer).isEmpty() && !stored.isEmpty())
        fill(stored);
}

void ComposerDraft::dispose() {
    _disposed = true;
    // Disconnected before the flush, so no further change can start a timer.
    disconnect(_watch);
    flush();
}

} // namespace belmiq

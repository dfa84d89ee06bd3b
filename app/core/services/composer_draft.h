#pragma once

#include "core/services/draft_store.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QPlainTextEdit;

#include <functional>
#include <optional>

namespace belmiq {


// Keeps one composer field's unsent text as its draft: saved 400 ms after the last change (at once
// when the composer is cleared), restored into an empty composer. While `busy` answers true
// (a message is being edited in the composer) nothing is saved or filled.
class ComposerDraft : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 400;
    using Busy = std::function<bool()>;
    static bool never() { return false; }

    ComposerDraft(QPlainTextEdit& composer, DraftKey key, DraftStore& store, Busy busy = &ComposerDraft::never,
                  QObject* parent = nullptr);
    ~ComposerDraft() override;

    // Starts watching and restores the stored draft; right after construction.
    void attach();
    // Saves a pending change now.
    void flush();
    // Fills an empty composer with the stored draft (after a send, a cancelled edit, a command).
    void restore();
    // Stops watching and saves a pending change.
    void dispose();

private:
    void onChanged();
    void write();
    void fill(const QString& text);
    void cancelTimer();

    QPointer<QPlainTextEdit> _composer;
    DraftKey _key;
    DraftStore& _store;
    Busy _busy;
    int _timer = 0;
    bool _loaded = false;
    bool _disposed = false;
    QMetaObject::Connection _watch;
};

} // namespace belmiq

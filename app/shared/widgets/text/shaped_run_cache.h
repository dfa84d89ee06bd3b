#pragma once

#include "shared/widgets/text/font_chooser.h"
#include "shared/widgets/text/shaped_run.h"

#include <QChar>
#include <QString>
#include <list>
#include <memory>
#include <unordered_map>

namespace belmiq {

// Shaped runs by font, script, direction and text, within a bound on the memory they take: the
// least recently used go first.
class ShapedRunCache {
public:
    struct Key {
        FontId font = -1;
        QChar::Script script = QChar::Script_Common;
        bool rightToLeft = false;
        QString text;
    };
    // A key to look up with, which copies no text.
    struct KeyView {
        FontId font;
        QChar::Script script;
        bool rightToLeft;
        QStringView text;
    };

    explicit ShapedRunCache(std::size_t maxBytes)
        : _maxBytes(maxBytes) {}

    // The run, now the most recently used; null when it is not kept.
    std::shared_ptr<const ShapedRun> find(const KeyView& key);
    void insert(Key key, std::shared_ptr<const ShapedRun> run);
    std::size_t bytes() const { return _bytes; }

private:
    struct Entry {
        Key key;
        std::shared_ptr<const ShapedRun> run;
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const Key& key) const {
            return (*this)(KeyView{key.font, key.script, key.rightToLeft, key.text});
        }
        std::size_t operator()(const KeyView& key) const;
    };
    struct Equal {
        using is_transparent = void;
        static KeyView view(const Key& key) { return {key.font, key.script, key.rightToLeft, key.text}; }
        static const KeyView& view(const KeyView& key) { return key; }
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            const KeyView& x = view(a);
            const KeyView& y = view(b);
            return x.script == y.script && x.rightToLeft == y.rightToLeft && x.text == y.text &&
                   x.font == y.font;
        }
    };

    std::size_t _maxBytes;
    std::size_t _bytes = 0;
    Entries _entries; // the most recently used first
    std::unordered_map<Key, Entries::iterator, Hash, Equal> _index;
};

} // namespace belmiq

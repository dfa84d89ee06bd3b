/*
 * Keeps shaped runs in a list ordered by use and finds them through a hash index of list
 * iterators; the two change together.
 */
#include "shared/widgets/text/shaped_run_cache.h"

#include <QHashFunctions>

namespace belmiq {

std::size_t ShapedRunCache::Hash::operator()(const KeyView& key) const {
    return qHashMulti(0, key.font, int(key.script), key.rightToLeft, key.text);
}

std::shared_ptr<const ShapedRun> ShapedRunCache::find(const KeyView& key) {
    const auto found = _index.find(key);
    if (found == _index.end())
        return nullptr;
    // Moves the node itself, so the iterator in the index stays valid.
    _entries.splice(_entries.begin(), _entries, found->second);
    return found->second->run;
}

void ShapedRunCache::insert(Key key, std::shared_ptr<const ShapedRun> run) {
    const std::size_t bytes = run->bytes() + sizeof(Entry) + std::size_t(key.text.size()) * sizeof(QChar);
    // A run larger than the whole bound would push out every other.
    if (bytes > _maxBytes || _index.contains(key))
        return;
    _entries.push_front({std::move(key), std::move(run), bytes});
    _index.emplace(_entries.front().key, _entries.begin());
    _bytes += bytes;
    while (_bytes > _maxBytes) {
        _bytes -= _entries.back().bytes;
        // Must come before pop_back(), which destroys this key.
        _index.erase(_entries.back().key);
        _entries.pop_back();
    }
}

} // namespace belmiq

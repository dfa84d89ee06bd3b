#pragma once

#include <QHash>
#include <QList>

#include <chrono>
#include <list>
#include <optional>
#include <utility>

namespace belmiq {

// Milliseconds on the app's monotonic clock (Clock::instance()), the age base of cache entries.
qint64 cacheClockMs();

// A bounded map that evicts the least recently used entry, with an optional lifetime counted
// from each put (reading does not renew it). Expired entries stay counted until they are read,
// tested or evicted.
template <typename K, typename V>
class LruCache {
public:
    explicit LruCache(qsizetype maximumSize, std::optional<std::chrono::milliseconds> ttl = std::nullopt)
        : _maximumSize(maximumSize), _ttl(ttl) {}
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The live value, which becomes the most recently used; none when missing or expired.
    std::optional<V> get(const K& key) {
        const auto found = _index.constFind(key);
        if (found == _index.cend())
            return std::nullopt;
        const auto node = *found;
        if (isExpired(node->second)) {
            erase(node);
            return std::nullopt;
        }
        _entries.splice(_entries.end(), _entries, node);
        return node->second.value;
    }

    // Stores the value as the most recently used entry with a fresh age, then evicts.
    void put(const K& key, V value) {
        if (const auto found = _index.constFind(key); found != _index.cend())
            erase(*found);
        _entries.emplace_back(key, Entry{std::move(value), cacheClockMs()});
        _index.insert(key, std::prev(_entries.end()));
        while (qsizetype(_entries.size()) > _maximumSize)
            erase(_entries.begin());
    }

    // Whether a live entry exists; drops an expired one. Leaves the recency order alone.
    bool containsKey(const K& key) {
        const auto found = _index.constFind(key);
        if (found == _index.cend())
            return false;
        if (isExpired((*found)->second)) {
            erase(*found);
            return false;
        }
        return true;
    }

    // The removed value, expired or not; none when there was no entry.
    std::optional<V> remove(const K& key) {
        const auto found = _index.constFind(key);
        if (found == _index.cend())
            return std::nullopt;
        const auto node = *found;
        std::optional<V> value(std::move(node->second.value));
        erase(node);
        return value;
    }

    // Entries counted and listed include expired ones not yet dropped; keys least recent first.
    qsizetype length() const { return qsizetype(_entries.size()); }
    QList<K> keys() const {
        QList<K> result;
        for (const auto& entry : _entries)
            result.append(entry.first);
        return result;
    }
    void clear() {
        _entries.clear();
        _index.clear();
    }

private:
    struct Entry {
        V value;
        qint64 storedAtMs;
    };
    using Node = typename std::list<std::pair<K, Entry>>::iterator;

    bool isExpired(const Entry& entry) const { return _ttl && cacheClockMs() - entry.storedAtMs > _ttl->count(); }
    void erase(Node node) {
        _index.remove(node->first);
        _entries.erase(node);
    }

    qsizetype _maximumSize;
    std::optional<std::chrono::milliseconds> _ttl;
    std::list<std::pair<K, Entry>> _entries; // least recently used first
    QHash<K, Node> _index;
};

} // namespace belmiq

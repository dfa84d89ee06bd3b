#pragma once

namespace belmiq {

// A service given for good, or none for the one `T::instance()` gives at each use: an object made
// once per process must not keep the first service installed, which a later one may have replaced
// or destroyed since.
template <typename T>
class InstalledOr {
public:
    InstalledOr() = default;
    // Implicit, so that a caller hands its own service as it would a reference.
    InstalledOr(T& given) : _given(&given) {}

    T& get() const { return _given ? *_given : T::instance(); }
    T* operator->() const { return &get(); }
    operator T&() const { return get(); }

private:
    T* _given = nullptr;
};

} // namespace belmiq

#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace belmiq {

// A copyWith argument for a member that may be none: left out it keeps the member; given, it
// replaces the member, also with none (`.deletedAt = std::nullopt` clears it).
template <typename T>
class Replace {
public:
    Replace() = default;
    Replace(std::nullopt_t) : _given(true) {}
    Replace(std::optional<T> value) : _given(true), _value(std::move(value)) {}
    template <typename U>
        requires std::is_constructible_v<T, U&&>
    Replace(U&& value) : _given(true), _value(T(std::forward<U>(value))) {}

    void applyTo(std::optional<T>& member) const {
        if (_given)
            member = _value;
    }

private:
    bool _given = false;
    std::optional<T> _value;
};

// Sets `member` when `value` is given; none keeps it.
template <typename T>
void keepOrSet(T& member, const std::optional<T>& value) {
    if (value)
        member = *value;
}

} // namespace belmiq

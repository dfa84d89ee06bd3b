#pragma once

#include <QObject>

#include <utility>

namespace belmiq {

class ObservableValueBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Only on a real change.
    void changed();
};

// A value with a change signal, for state that views and services share.
template <typename T>
class ObservableValue : public ObservableValueBase {
public:
    explicit ObservableValue(T initial = T(), QObject* parent = nullptr)
        : ObservableValueBase(parent), _value(std::move(initial)) {}

    const T& value() const { return _value; }
    void set(T value) {
        if (value == _value)
            return;
        _value = std::move(value);
        emit changed();
    }

private:
    T _value;
};

} // namespace belmiq

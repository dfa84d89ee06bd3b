#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/utils/completion.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace belmiq {

// The state machine of an app-wide value loaded asynchronously: views call ensure() and
// redraw on changed(); writers call invalidate() or refresh() when the value went stale.
class ProviderBase : public QObject {
    Q_OBJECT
public:
    ~ProviderBase() override;

    bool hasValue() const { return _hasValue; }
    bool isLoading() const { return _loading; }
    // The last load's error, empty after a successful one.
    QString error() const { return _error; }

    // Starts a load when there is no value and none is running.
    void ensure();
    // Loads again now; the current value stays until the new one arrives. A running load is superseded.
    void refresh();
    // Forgets the value and the running load; the next ensure() loads again.
    void invalidate();

signals:
    void changed();

protected:
    ProviderBase(QString what, QObject* parent);

    // Loads the value and hands it to accept() if `generation` is still current.
    virtual QCoro::Task<> load(int generation) = 0;
    virtual void clearValue() = 0;
    bool isCurrent(int generation) const { return generation == _generation; }
    void accepted(int generation);
    void failed(int generation, const QString& error);
    void valueSet();
    // Completes once no load runs (at once when none does); false when the provider died meanwhile.
    QCoro::Task<bool> settled();

private:
    void start();
    void settle();

    QString _what;
    int _generation = 0;
    bool _hasValue = false;
    bool _loading = false;
    QString _error;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Completion _settled; // completed whenever a load stops running
};

template <typename T>
class Provider : public ProviderBase {
public:
    using Loader = std::function<QCoro::Task<T>()>;

    // `what` names the load in error lines: "Error " + what + ": " + error.
    Provider(QString what, Loader loader, QObject* parent = nullptr)
        : ProviderBase(std::move(what), parent), _loader(std::move(loader)) {}

    const std::optional<T>& value() const { return _value; }

    // Replaces the value (a pushed update); a running load no longer overwrites it.
    void set(T value) {
        _value = std::move(value);
        valueSet();
    }

    // The current value, or the result of the load that ensure() starts; none when that failed.
    QCoro::Task<std::optional<T>> get() {
        ensure();
        const bool alive = co_await settled();
        if (!alive)
            co_return std::nullopt;
        // A copy: QCoro's co_return moves from the expression, which would empty the value held.
        std::optional<T> current = _value;
        co_return current;
    }

protected:
    QCoro::Task<> load(int generation) override {
        QPointer<ProviderBase> self(this);
        // The frame keeps its own copy: a capturing coroutine lambda must outlive this provider.
        const Loader loader = _loader;
        try {
            T loaded = co_await loader();
            if (!self || !isCurrent(generation))
                co_return;
            _value = std::move(loaded);
            accepted(generation);
        } catch (const std::exception& error) {
            if (self)
                failed(generation, QString::fromUtf8(error.what()));
        } catch (...) {
            if (self)
                failed(generation, QStringLiteral("unknown error"));
        }
    }

    void clearValue() override { _value.reset(); }

private:
    Loader _loader;
    std::optional<T> _value;
};

// Providers keyed by id (members of a server, roles of a server...), made at first use.
class ProviderFamilyBase {
public:
    virtual ~ProviderFamilyBase();

    QStringList keys() const;
    bool contains(const QString& key) const { return _members.count(key) != 0; }
    // Both do nothing for a key that was never used.
    void invalidate(const QString& key);
    void refresh(const QString& key);
    void invalidateAll();
    // Drops the provider of `key` altogether.
    void remove(const QString& key);

protected:
    ProviderBase& member(const QString& key);
    virtual std::unique_ptr<ProviderBase> make(const QString& key) = 0;

private:
    std::map<QString, std::unique_ptr<ProviderBase>> _members;
};

template <typename T>
class ProviderFamily : public ProviderFamilyBase {
public:
    using Loader = std::function<QCoro::Task<T>(const QString& key)>;

    ProviderFamily(QString what, Loader loader) : _what(std::move(what)), _loader(std::move(loader)) {}

    Provider<T>& at(const QString& key) { return static_cast<Provider<T>&>(member(key)); }

protected:
    std::unique_ptr<ProviderBase> make(const QString& key) override {
        return std::make_unique<Provider<T>>(_what, [loader = _loader, key] { return loader(key); });
    }

private:
    QString _what;
    Loader _loader;
};

} // namespace belmiq

#pragma once

#include "core/services/activity/activity_snapshot.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace belmiq {

// A broadcast stream of detected activity: snapshots or none, errors, and its end. Nothing is
// delivered once it is closed.
class ActivityStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isClosed() const { return _closed; }
    void add(const MaybeActivity& value);
    void addError(const QString& error);
    void close();

signals:
    void received(const belmiq::MaybeActivity& value);
    void failed(const QString& error);
    void closed();

private:
    bool _closed = false;
};

// One source of activity. Its stream lives as long as the provider.
class ActivityProvider {
public:
    virtual ~ActivityProvider() = default;

    virtual QString id() const = 0;
    // Higher wins.
    virtual int specificity() const = 0;
    virtual bool isSupported() const { return true; }
    virtual ActivityStream& watch() = 0;
    virtual QCoro::Task<> dispose() = 0;
};

} // namespace belmiq

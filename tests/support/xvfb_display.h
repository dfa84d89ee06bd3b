#pragma once

#include <QByteArray>
#include <QProcess>
#include <memory>

namespace belmiq::testing {

// An X server of its own for one test: Xvfb on a free display number, stopped at the end.
class XvfbDisplay {
public:
    // Null when Xvfb is not installed or does not come up.
    static std::unique_ptr<XvfbDisplay> start();
    ~XvfbDisplay();

    const QByteArray& name() const { return _name; }

private:
    XvfbDisplay() = default;

    QProcess _server;
    QByteArray _name;
};

} // namespace belmiq::testing

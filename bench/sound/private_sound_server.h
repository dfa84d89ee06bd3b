#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace belmiq::bench {

// A PulseAudio server of the benchmark's own: Debian's `pulseaudio` started in a folder of its
// own (runtime, home and socket there), with one mono 48 kHz null sink per name and the monitor
// source each brings (and a default sink of their own for streams that name none), a local socket
// and no network or discovery modules; later module loads are refused. Clients reach it through
// address() in PULSE_SERVER. It stops with this object.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QStringList& nullSinks);
    ~PrivateSoundServer();

    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool running() const { return _error.isEmpty(); }
    QString error() const { return _error; }
    // "unix:<socket>"
    QString address() const;

private:
    QString socketPath() const;

    QTemporaryDir _dir;
    QProcess _daemon;
    QString _error;
};

} // namespace belmiq::bench

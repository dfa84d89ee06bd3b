#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace belmiq {

namespace UrlProtocolService {

inline constexpr char kScheme[] = "belmiq";

// Makes "belmiq://" links open this executable; writes only what differs from what is
// registered. A failure is logged and never reaches the caller.
QCoro::Task<> ensureRegistered();

} // namespace UrlProtocolService

// This desktop's registration: a hidden .desktop file in $XDG_DATA_HOME/applications that
// handles x-scheme-handler/belmiq, made the default in $XDG_CONFIG_HOME/mimeapps.list.
namespace UrlProtocolImpl {

// A store package brings its own protocol registration.
bool isPackaged();
void ensureRegistered();

QString handlerEntryPath();
QString mimeAppsPath();

} // namespace UrlProtocolImpl

} // namespace belmiq

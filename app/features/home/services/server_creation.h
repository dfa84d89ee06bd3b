#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

// Given the new server's id, or none when the creation ended without one; the shell reloads
// its list either way and selects the id when there is one.
using ServerCreated = std::function<void(std::optional<QString> serverId)>;

// A free server hosted by the service: the create form, then the creation behind the premiere.
QCoro::Task<> createFreeTierServer(QWidget* parent, ServerCreated onCreated);
// A server the user runs: the create form, the registration and its setup token.
QCoro::Task<> createServer(QWidget* parent, ServerCreated onCreated);

} // namespace belmiq

#pragma once

#include "engine/app_host.h"

#include <QLibrary>

namespace belmiq::runner {

// The application library, loaded from beside the runner and started once.
class AppLibrary {
public:
    // `directory` is where the library lies (the runner's own folder in a build).
    explicit AppLibrary(const QString& directory);

    bool load();
    QString errorString() const { return _error; }

    // Calls the app's entry point; true when it reported a successful start.
    bool start(const QStringList& arguments, engine::AppHost* host);

private:
    QLibrary _library;
    engine::AppEntryFunction _entry = nullptr;
    QString _error;
};

} // namespace belmiq::runner

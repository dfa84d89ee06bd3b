#include "runner/app_library.h"

#include <QDir>

namespace belmiq::runner {

AppLibrary::AppLibrary(const QString& directory)
    : _library(QDir(directory).filePath(QStringLiteral("belmiq_app"))) {}

bool AppLibrary::load() {
    if (!_library.load()) {
        _error = _library.errorString();
        return false;
    }
    _entry = reinterpret_cast<engine::AppEntryFunction>(_library.resolve(engine::kAppEntrySymbol));
    if (!_entry) {
        _error = QStringLiteral("The app library has no entry point: ") + _library.errorString();
        return false;
    }
    return true;
}

bool AppLibrary::start(const QStringList& arguments, engine::AppHost* host) {
    if (!_entry)
        return false;
    const engine::AppLaunch launch{arguments, host};
    if (_entry(&launch) != 0) {
        _error = QStringLiteral("The app reported a failed start.");
        return false;
    }
    return true;
}

} // namespace belmiq::runner

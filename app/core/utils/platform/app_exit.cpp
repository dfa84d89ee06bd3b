#include "core/utils/platform/app_exit.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace belmiq {

namespace {

QList<std::function<void()>>& flushes() {
    static QList<std::function<void()>> list;
    return list;
}

} // namespace

void addExitFlush(std::function<void()> flush) {
    flushes().append(std::move(flush));
}

void exitApp() {
    for (const auto& flush : flushes()) {
        try {
            flush();
        } catch (...) {
            // One failed flush must not keep the others from running.
        }
    }
    std::fflush(nullptr);
    // Static destructors of Qt objects are skipped on purpose: the window is already
    // gone and everything worth keeping was flushed above.
    std::_Exit(0);
}

} // namespace belmiq

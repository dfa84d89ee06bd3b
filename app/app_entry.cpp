#include "boot/app_boot.h"
#include "core/utils/spawn.h"
#include "engine/app_host.h"

extern "C" Q_DECL_EXPORT int belmiq_app_entry(const belmiq::engine::AppLaunch* launch) {
    if (!launch || !launch->host)
        return 1;
    // The boot runs on the event loop; the runner shows the window and runs the loop.
    belmiq::spawn(belmiq::appMain(launch->arguments, launch->host), launch->host, QStringLiteral("booting"));
    return 0;
}

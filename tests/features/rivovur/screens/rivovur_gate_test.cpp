#include "core/services/rivovur_server_store.h"
#include "core/utils/preferences.h"
#include "features/rivovur/screens/rivovur_gate.h"
#include "features/rivovur/widgets/rivovur_welcome_landing.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace belmiq;

TEST(RivovurGate, ShowsTheWelcomeUntilAServerIsBookmarked) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("preferences.json"));
    Preferences::setInstance(&preferences);
    RivovurServerStore store;
    RivovurServerStore::setInstance(&store);

    EXPECT_NE(RivovurGate().findChild<RivovurWelcomeLanding*>(), nullptr);
    RivovurBookmark bookmark;
    bookmark.url = "chat.example";
    store.upsert(bookmark);
    RivovurGate withServer;
    EXPECT_EQ(withServer.findChild<RivovurWelcomeLanding*>(), nullptr);
    EXPECT_NE(withServer.findChild<QWidget*>("rivovur_gate_page"), nullptr);

    RivovurServerStore::setInstance(nullptr);
    Preferences::setInstance(nullptr);
}

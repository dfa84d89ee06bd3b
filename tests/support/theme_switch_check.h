#pragma once

#include "core/utils/clock.h"
#include "core/utils/preferences.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace belmiq::testing {

// A part of a screen whose colours come from the theme.
struct ThemedPart {
    const char* what;
    // Builds the screen that holds the part, shown (see shownAt).
    std::function<std::unique_ptr<QWidget>()> build;
    // The part's object name, the first shown widget of that name; empty for the whole screen.
    QString name;
};

// The widget resized, shown and settled.
std::unique_ptr<QWidget> shownAt(std::unique_ptr<QWidget> widget, QSize size);

// For each part, both ways between dark and light: builds it in one brightness, switches the
// brightness as the settings do, and expects the part to look as it does when built in the new
// brightness, and not as it looked before. The theme provider ends dark.
void expectPartsFollowTheBrightness(const std::vector<ThemedPart>& parts);

// Parts built on the test's clock, so busy rings stand still, and on preferences of their own.
class ThemeSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        Preferences::setInstance(&prefs);
    }
    void TearDown() override {
        Preferences::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    ManualClock clock;
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
};

} // namespace belmiq::testing

#pragma once

#include "tests/core/livekit/voice_client_commands.h"

#include <gtest/gtest.h>

namespace belmiq::testing {

// A voice client (launchVoiceClient) whose microphone is a test tone of `toneHz`, once it shows
// server s1's channel column.
inline std::unique_ptr<DriverProcess> startVoiceClient(devserver::DevServer& server, const QString& name,
                                                       int toneHz) {
    auto made = launchVoiceClient(server, name, {QStringLiteral("BELMIQ_DRIVER_TONE_HZ=%1").arg(toneHz)});
    EXPECT_TRUE(made->ready()) << made->log().toStdString();
    EXPECT_TRUE(made->waitForState(shownForVoice))
        << made->state().dump() << made->errors().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(made->errors().isEmpty()) << made->errors().join(QStringLiteral(" | ")).toStdString();
    return made;
}

} // namespace belmiq::testing

/*
 * Supplies the inert voice session used before a real one is attached: a function-local static,
 * built on first use and shared by its callers, whose methods report no connection and change
 * nothing.
 */
#include "features/home/services/home_voice.h"

#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

class IdleHomeVoice : public HomeVoice {
public:
    bool isConnected() const override { return false; }
    bool isJoining() const override { return false; }
    std::optional<Json> connectedChannel() const override { return std::nullopt; }
    void connectVoice(const Json&) override { debugPrint(QStringLiteral("[voice] no voice session to join with")); }
    void disconnectVoice() override {}
    void resyncAfterResume(const QString&) override {}
    void recoverVideosAfterResume() override {}
};

} // namespace

HomeVoice& HomeVoice::idle() {
    static IdleHomeVoice voice;
    return voice;
}

} // namespace belmiq

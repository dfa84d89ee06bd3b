#pragma once

#include <QHttpServerResponder>
#include <QHttpServerResponse>

#include <memory>
#include <vector>

namespace belmiq::devserver {

// An answer held back until a test lets it go, to stand for a slow server.
struct HeldAnswer {
    QHttpServerResponse response;
    std::unique_ptr<QHttpServerResponder> responder;
};
// Writes `response` now, or while `hold` is set keeps it in `held` with its responder.
void answerOrHold(QHttpServerResponse response, QHttpServerResponder&& responder, bool hold,
                  std::vector<HeldAnswer>& held);
// Sends every held answer in the order they were held and empties the list; how many there were.
int releaseHeldAnswers(std::vector<HeldAnswer>& held);

} // namespace belmiq::devserver

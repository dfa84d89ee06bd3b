#pragma once

#include "core/utils/clock.h"
#include "core/utils/transient_notice.h"
#include "features/chat/widgets/composer/composer_emoji_warm_up.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <QWidget>

#include <memory>

namespace belmiq::testing {

// A warm-up that only counts its runs, so no composer test reaches for a server.
class CountingWarmUp : public ComposerEmojiWarmUp {
public:
    QCoro::Task<> run(bool isDm) override {
        runs << isDm;
        co_return;
    }
    QList<bool> runs;
};

// A composer in a shown window with the app's notice bar, on a manual clock; the host takes
// or keeps every send as `verdict` says and records what it was asked.
class ComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        ComposerEmojiWarmUp::setInstance(&warmUp);
        window = std::make_unique<QWidget>();
        window->resize(900, 400);
        input = new MessageInput(host, window.get());
        input->setGeometry(0, 200, 900, 120);
        input->setSendHandler([this](const ComposerSendRequest& request) {
            requests << request;
            return verdict;
        });
        notices = new TransientNoticeHost(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        input->field()->setFocus();
    }
    void TearDown() override {
        window.reset();
        ComposerEmojiWarmUp::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }
    ComposerField* field() const { return input->field(); }
    template <typename T>
    T* part(const char* name) const {
        return input->findChild<T*>(QString::fromLatin1(name));
    }

    MessageInput::Host host = MessageInput::Host::channel;
    ManualClock clock;
    CountingWarmUp warmUp;
    std::unique_ptr<QWidget> window;
    MessageInput* input = nullptr;
    TransientNoticeHost* notices = nullptr;
    QList<ComposerSendRequest> requests;
    ComposerSendVerdict verdict = ComposerSendVerdict::taken;
};

} // namespace belmiq::testing

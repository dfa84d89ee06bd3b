/*
 * Drives a SheetSaver through debouncing, retries, closing and merging, with both time and the
 * save's answer in the tests' hands. Edits go in through edit(), ManualClock moves the waits
 * forward, and a save handed to SaveGate stays suspended until answer() is called. The answer
 * reaches the saver through a resumed coroutine, so the tests follow it with waitUntil before
 * looking at the saver's state.
 */
#include "core/utils/clock.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "tests/support/wait.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The other end of the saver: each save waits until the test answers it.
class SaveGate : public QObject {
    Q_OBJECT
public:
    // Payloads in sending order, refused ones included, so its size is the number of tries.
    QList<Json> sent;
    int stamp = 0;

    // The returned function keeps a pointer to this gate, so the gate must outlive a saver that
    // may still call it.
    SheetSaver::SaveFn fn() {
        return [this](Json data) { return save(std::move(data)); };
    }
    void answer(bool ok) {
        // Set before the signal, because the suspended save reads it as soon as it resumes. An
        // answer given while no save waits is lost.
        _ok = ok;
        emit answered();
    }

signals:
    void answered();

private:
    QCoro::Task<std::optional<Character>> save(Json data) {
        // Noted before the first suspension, so a test can check it right after advancing the
        // clock.
        sent << data;
        co_await qCoro(this, &SaveGate::answered);
        if (!_ok)
            co_return std::nullopt;
        Character stored;
        stored.data = sent.last();
        // Counts successes only: the first gives ...00:01Z and the second ...00:02Z, both later
        // than the fixture's starting ...00:00Z.
        stored.updatedAt = QStringLiteral("2026-01-01T00:00:%1Z").arg(++stamp, 2, 10, QChar('0'));
        co_return stored;
    }
    bool _ok = true;
};

class SheetSaverTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // A saver that has already deleted itself leaves the QPointer null, and deleting null does
    // nothing.
    void TearDown() override {
        Clock::setInstance(nullptr);
        delete saver.data();
    }
    void edit(const char* key, const Json& value) {
        saver->doc()[key] = value;
        saver->persist();
    }

    ManualClock clock;
    SaveGate gate;
    // Declared after the gate because its initializer calls gate.fn().
    QPointer<SheetSaver> saver =
        new SheetSaver(Json{{"bio", "start"}}, QStringLiteral("2026-01-01T00:00:00Z"), gate.fn());
};

} // namespace

TEST_F(SheetSaverTest, EditsInQuickSuccessionGiveOneSaveAndOnlyOneIsInFlight) {
    edit("bio", "a");
    clock.advance(300);
    edit("xp", 5);
    // The second edit restarts the wait: with edits at 0 and 300 ms the save is due at 800, so
    // nothing has gone out at 799.
    clock.advance(499);
    EXPECT_TRUE(gate.sent.isEmpty());
    clock.advance(1);
    ASSERT_EQ(gate.sent.size(), 1);
    EXPECT_EQ(gate.sent[0], (Json{{"bio", "a"}, {"xp", 5}}));
    EXPECT_TRUE(saver->saving());
    // An edit while the first save is out waits for it rather than racing it.
    edit("bio", "b");
    clock.advance(600);
    EXPECT_EQ(gate.sent.size(), 1);
    gate.answer(true);
    // The clock stays still here: the answer to the first save is enough to release the second.
    ASSERT_TRUE(waitUntil([&] { return gate.sent.size() == 2; }));
    EXPECT_EQ(gate.sent[1]["bio"], "b");
    gate.answer(true);
    ASSERT_TRUE(waitUntil([&] { return !saver->saving(); }));
    EXPECT_FALSE(saver->dirty());
    EXPECT_EQ(saver->updatedAt(), "2026-01-01T00:00:02Z");
}

TEST_F(SheetSaverTest, AFailedSaveIsReportedAndTriedAgainUntilItLands) {
    QSignalSpy failed(saver.data(), &SheetSaver::saveFailed);
    QSignalSpy saved(saver.data(), &SheetSaver::saved);
    edit("bio", "kept");
    clock.advance(SheetSaver::kDebounceMs);
    gate.answer(false);
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_TRUE(saver->failing());
    EXPECT_TRUE(saver->dirty());
    // One millisecond short of the retry, so the count must still be 1.
    clock.advance(SheetSaver::kFirstRetryMs - 1);
    EXPECT_EQ(gate.sent.size(), 1);
    clock.advance(1);
    ASSERT_EQ(gate.sent.size(), 2);
    gate.answer(false);
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 2; }));
    // The wait doubles after each failure.
    clock.advance(SheetSaver::kFirstRetryMs * 2 - 1);
    EXPECT_EQ(gate.sent.size(), 2);
    clock.advance(1);
    ASSERT_EQ(gate.sent.size(), 3);
    EXPECT_EQ(gate.sent[2]["bio"], "kept");
    gate.answer(true);
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }));
    EXPECT_FALSE(saver->failing());
    EXPECT_FALSE(saver->dirty());
}

TEST_F(SheetSaverTest, ClosingSavesAtOnceAndTheSaverGoesWhenDone) {
    edit("bio", "last words");
    clock.advance(100);
    saver->close();
    // Checked without waiting: close() cuts the debounce short after 100 ms and sends before it
    // returns.
    ASSERT_EQ(gate.sent.size(), 1);
    EXPECT_EQ(gate.sent[0]["bio"], "last words");
    EXPECT_TRUE(saver);
    gate.answer(true);
    ASSERT_TRUE(waitUntil([&] { return saver.isNull(); }));
    // Nothing waiting: closing sends nothing.
    QPointer<SheetSaver> idle = new SheetSaver(Json::object(), std::nullopt, gate.fn());
    idle->close();
    ASSERT_TRUE(waitUntil([&] { return idle.isNull(); }));
    EXPECT_EQ(gate.sent.size(), 1);
}

TEST_F(SheetSaverTest, NewerStoredCopiesReplaceAnIdleSheetAndMergeIntoABusyOne) {
    // The saver already holds this very timestamp, and an equal one does not count as newer.
    EXPECT_EQ(saver->takeRemote(Json{{"bio", "same time"}}, QStringLiteral("2026-01-01T00:00:00Z")),
              SheetSaver::Remote::ignored);
    EXPECT_EQ(saver->takeRemote(Json{{"bio", "theirs"}, {"xp", 1}}, QStringLiteral("2026-01-01T00:00:05Z")),
              SheetSaver::Remote::replaced);
    EXPECT_EQ(saver->doc(), (Json{{"bio", "theirs"}, {"xp", 1}}));

    // A copy arriving during the debounce: this sheet's key wins, the other keys come over,
    // and the merged copy is what gets saved.
    edit("bio", "mine");
    QStringList conflicts;
    EXPECT_EQ(saver->takeRemote(Json{{"bio", "theirs again"}, {"xp", 50}, {"visibility", "full"}},
                                QStringLiteral("2026-01-01T00:00:06Z"), &conflicts),
              SheetSaver::Remote::merged);
    // Both sides changed bio, so it is a conflict. The other keys changed on the remote side alone
    // and merge silently.
    EXPECT_EQ(conflicts, QStringList{"bio"});
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_EQ(gate.sent.size(), 1);
    EXPECT_EQ(gate.sent[0], (Json{{"bio", "mine"}, {"xp", 50}, {"visibility", "full"}}));

    // A copy arriving while that save is out is merged too and saved after it.
    EXPECT_EQ(saver->takeRemote(Json{{"bio", "theirs again"}, {"xp", 80}, {"visibility", "full"}},
                                QStringLiteral("2026-01-01T00:00:07Z")),
              SheetSaver::Remote::merged);
    // The save being answered carried xp 50, so its success must not mark the merged xp 80 as
    // stored.
    gate.answer(true);
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return gate.sent.size() == 2; }));
    EXPECT_EQ(gate.sent[1], (Json{{"bio", "mine"}, {"xp", 80}, {"visibility", "full"}}));
    gate.answer(true);
    ASSERT_TRUE(waitUntil([&] { return !saver->saving(); }));
}

#include "sheet_saver_test.moc"

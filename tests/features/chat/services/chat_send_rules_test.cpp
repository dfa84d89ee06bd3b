/*
 * Each row sets a list of held messages beside one incoming message and checks which list index
 * findEchoOf returns, or -1 when nothing matches. The times are all derived from one fixed
 * instant, so a row's ages are exact and do not depend on when the test runs. The rows change
 * text, author, id, attachment and age one at a time, and the last four show how the start of the
 * request affects the time window.
 */
#include "features/chat/services/echo_match.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace belmiq;

namespace {

const QDateTime kEchoNow = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0), Qt::LocalTime);

QString echoTimeBefore(qint64 ms) {
    // The text carries no zone offset, which fits the local time kEchoNow is given in. An age of
    // 900 ms gives "2025-03-01T11:59:59.100".
    return kEchoNow.addMSecs(-ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Channel and author are the same for each message built here, so a row differs only in what it
// passes in. The id matters: the rows expect a match for "temp_" ids and none for "m-1".
ChatMessage echoCandidate(QString id, QString content, QString createdAt, std::optional<QString> attachment = {}) {
    ChatMessage message(std::move(id), "c1", "u-me", std::move(content), std::move(createdAt));
    message.attachmentUrl = std::move(attachment);
    return message;
}

struct EchoCase {
    const char* name;
    QList<ChatMessage> held;
    ChatMessage incoming;
    int expected;
    // Left empty, the lookup reports no start and the creation time has to decide. When set, it
    // outweighs the creation time: a copy created 70000 ms ago whose request began 5000 ms ago
    // still matches.
    std::optional<qint64> requestStartedMsAgo = {};
};

class EchoMatchTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoMatchTest, FindsTheOptimisticCopy) {
    const EchoCase& test = GetParam();
    // The id is ignored, so all held copies would share one start time. That is enough here,
    // because the rows that set a start hold a single message.
    const SendStartLookup started = [&](const QString&) -> std::optional<QDateTime> {
        if (!test.requestStartedMsAgo)
            return std::nullopt;
        return kEchoNow.addMSecs(-*test.requestStartedMsAgo);
    };
    // The parentheses matter: they make a list of that size, where braces would make a list
    // holding the size as its one element. Three held messages give the indexes 0, 1 and 2, so
    // server messages are offered as candidates too.
    QList<qsizetype> everyIndex(test.held.size());
    std::iota(everyIndex.begin(), everyIndex.end(), 0);
    EXPECT_EQ(findEchoOf(test.held, everyIndex, test.incoming, kEchoNow, started), test.expected);
}

// This must stay below kEchoNow, since globals in one source file are initialised in order and the
// time is computed from it.
const ChatMessage kEcho = echoCandidate("m-9", "hi", echoTimeBefore(0));

INSTANTIATE_TEST_SUITE_P(
    Cases, EchoMatchTest,
    ::testing::Values(
        EchoCase{"the_first_of_two_equal_sends",
                 {echoCandidate("m-1", "hi", echoTimeBefore(100)), echoCandidate("temp_1_0", "hi", echoTimeBefore(900)),
                  echoCandidate("temp_1_1", "hi", echoTimeBefore(800))},
                 kEcho, 1},
        EchoCase{"another_text", {echoCandidate("temp_1_0", "hi!", echoTimeBefore(100))}, kEcho, -1},
        EchoCase{"another_author",
                 {[] {
                     // echoCandidate fixes the author, so this row builds its message in a lambda
                     // called on the spot to replace it.
                     ChatMessage other = echoCandidate("temp_1_0", "hi", echoTimeBefore(100));
                     other.authorId = "u-other";
                     return other;
                 }()},
                 kEcho, -1},
        EchoCase{"a_server_message_is_no_copy", {echoCandidate("m-1", "hi", echoTimeBefore(100))}, kEcho, -1},
        EchoCase{"another_attachment",
                 {echoCandidate("temp_1_0", "[Image]", echoTimeBefore(100), "https://a/1.png")},
                 echoCandidate("m-9", "[Image]", echoTimeBefore(0), "https://a/2.png"), -1},
        EchoCase{"the_same_attachment",
                 {echoCandidate("temp_1_0", "[Image]", echoTimeBefore(100), "https://a/1.png")},
                 echoCandidate("m-9", "[Image]", echoTimeBefore(0), "https://a/1.png"), 0},
        EchoCase{"an_attachment_on_one_side_only",
                 {echoCandidate("temp_1_0", "hi", echoTimeBefore(100))},
                 echoCandidate("m-9", "hi", echoTimeBefore(0), "https://a/1.png"), 0},
        EchoCase{"an_unreadable_creation_time", {echoCandidate("temp_1_0", "hi", "yesterday")}, kEcho, -1},
        EchoCase{"a_send_that_took_most_of_its_time_out",
                 {echoCandidate("temp_1_0", "hi", echoTimeBefore(29000))}, kEcho, 0, 29000},
        EchoCase{"a_send_that_waited_in_the_queue_first",
                 {echoCandidate("temp_1_0", "hi", echoTimeBefore(70000))}, kEcho, 0, 5000},
        EchoCase{"past_the_window_after_its_request_started",
                 {echoCandidate("temp_1_0", "hi", echoTimeBefore(kEchoWindowMs))}, kEcho, -1, kEchoWindowMs},
        EchoCase{"a_copy_still_waiting_for_its_request",
                 {echoCandidate("temp_1_0", "hi", echoTimeBefore(kEchoWindowMs - 1))}, kEcho, 0}),
    belmiq::testing::NamedCase());

} // namespace

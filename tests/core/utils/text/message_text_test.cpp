/*
 * Pins down the plain-text helpers around a message: blank-line folding, time labels, countdowns,
 * kaomoji commands and tag slugs. Most of the checks compare literal input with literal output,
 * and the tables stream the failing input so that a row can be found. The time tests pass in their
 * own "now" and convert through local time where a label depends on it, so the results do not hang
 * on the day or the time zone of the machine.
 */
#include "core/utils/text/blank_lines.h"
#include "core/utils/text/kaomoji.h"
#include "core/utils/text/message_time.h"
#include "core/utils/text/tag_slug.h"
#include "tests/core/utils/text/markup_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace std::chrono_literals;

namespace {

// Outside a fence, lines holding nothing but white space fold into one empty line, and U+FEFF and
// U+3000 count as white space. Inside a fence, blank lines and trailing spaces survive, except at
// the very end of the text: an unclosed fence ending in "code  \n\n" still loses that tail.
TEST(CollapseBlankLines, FoldsBlankRunsOutsideFences) {
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"", ""},
        {"a\r\n\r\n\r\nb", "a\n\nb"},
        {"a\r\rb", "a\n\nb"},
        {"a  \n \nb", "a\n\nb"},
        {"\n\n  a", "a"},
        {"a\n\uFEFF\u3000\nb", "a\n\nb"},
        {"a\n\n\n```\nx  \n\n\n  y\n```  \n\n\nb", "a\n\n```\nx  \n\n\n  y\n```\n\nb"},
        {"  ```js\n  code  \n\n", "```js\n  code"},
        {"```\na  \n\n\nb  ", "```\na  \n\n\nb"},
        {"one line", "one line"},
        {" \u3000one line\uFEFF ", "one line"},
        {"  ```js  ", "```js"},
        {" \u2009\t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collapseBlankLines(c.text), c.expected) << c.text.toStdString();
}

class MessageTime : public ::testing::Test {
protected:
    // Sends the local time through a UTC string, the way a stamp arrives, so formatMessageTime has
    // to convert it back. The fixed German locale makes the weekday names and the date order
    // predictable.
    static QString label(const QDateTime& sent, const QDateTime& now) {
        return formatMessageTime(sent.toUTC().toString(Qt::ISODateWithMs), now, translate,
                                 QLocale(QStringLiteral("de_DE")));
    }
    // The angle brackets show that a word came through the translation callback and was not
    // written out by the formatter.
    static QString translate(const QString& key) { return QStringLiteral("<%1>").arg(key); }

    // A Thursday, from which the weekday names expected below are counted back.
    const QDate today = QDate(2024, 3, 14);
};

TEST_F(MessageTime, CalendarDaysNotElapsedDays) {
    const QDateTime justAfterMidnight(today, QTime(0, 1));
    // Two minutes apart, yet already yesterday, because the date changed in between.
    EXPECT_EQ(label(QDateTime(today.addDays(-1), QTime(23, 59)), justAfterMidnight),
              QStringLiteral("<yesterday> 23:59"));
    EXPECT_EQ(label(QDateTime(today, QTime(23, 30)), justAfterMidnight), QStringLiteral("<today> 23:30"));
    // A message dated ahead of now, as with clocks that disagree, still reads as today.
    EXPECT_EQ(label(QDateTime(today.addDays(2), QTime(9, 5)), justAfterMidnight),
              QStringLiteral("<today> 09:05"));
    EXPECT_EQ(label(QDateTime(today.addDays(-2), QTime(8, 0)), justAfterMidnight),
              QStringLiteral("Dienstag 08:00"));
    // Six days back is the last day shown by weekday name. At seven the name would be that of
    // today again, so the full date takes over.
    EXPECT_EQ(label(QDateTime(today.addDays(-6), QTime(8, 0)), justAfterMidnight),
              QStringLiteral("Freitag 08:00"));
    EXPECT_EQ(label(QDateTime(today.addDays(-7), QTime(8, 0)), justAfterMidnight),
              QStringLiteral("07.03.2024 08:00"));
}

TEST_F(MessageTime, ReadsServerTimestampForms) {
    // A year later, so that the label is the full date and a wrongly read day, month or year would
    // show.
    const QDateTime now = QDateTime(today, QTime(12, 0), Qt::UTC).addYears(1);
    for (const char* stamp :
         {"2024-03-14T10:20:30Z", "2024-03-14T10:20:30.123456Z", "2024-03-14 10:20:30+00:00"}) {
        // The expected text is converted to local time too, which lets the test pass in any zone.
        const QString expected = QLocale::c().toString(
            QDateTime(today, QTime(10, 20, 30), Qt::UTC).toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
        EXPECT_EQ(formatMessageTime(QString::fromLatin1(stamp), now, translate, QLocale::c()), expected)
            << stamp;
    }
    EXPECT_EQ(formatMessageTime(QStringLiteral("yesterday"), now, translate, QLocale::c()), QString());
}

// A label shows the minute alone, so one serves every message of the same minute, whatever the
// server's form and offset, and none the next minute's.
TEST(MinuteOfTimestamp, TheSameMinuteInEveryFormAndOffset) {
    const std::optional<qint64> minute = minuteOfTimestamp(QStringLiteral("2024-03-14T10:20:00Z"));
    ASSERT_TRUE(minute);
    // With their offsets taken off, 12:20 at +02:00 and 05:50 at -04:30 are both 10:20 UTC.
    for (const char* stamp : {"2024-03-14T10:20:59.999Z", "2024-03-14 10:20:30+00:00",
                              "2024-03-14T12:20:05+02:00", "2024-03-14T05:50:05-04:30"})
        EXPECT_EQ(minuteOfTimestamp(QString::fromLatin1(stamp)), minute) << stamp;
    EXPECT_EQ(minuteOfTimestamp(QStringLiteral("2024-03-14T10:21:00Z")), *minute + 1);
    // Thirty seconds before the epoch belongs to minute -1. Division that truncates toward zero
    // would give 0 and merge it with the first minute after the epoch.
    EXPECT_EQ(minuteOfTimestamp(QStringLiteral("1969-12-31T23:59:30Z")), -1);
    EXPECT_EQ(minuteOfTimestamp(QStringLiteral("yesterday")), std::nullopt);
    // A day missing from that year, a second of 60, and a letter O in place of a zero: each is
    // refused, not rounded to a nearby time.
    for (const char* notATime : {"2025-02-29T10:00:00.000Z", "2024-03-14T10:20:60Z", "2024-03-14T1O:20:00Z"})
        EXPECT_EQ(minuteOfTimestamp(QString::fromLatin1(notATime)), std::nullopt) << notATime;
}

TEST(CalendarDaysAgo, LaterThenIsNegative) {
    EXPECT_EQ(calendarDaysAgo(QDateTime(QDate(2024, 3, 14), QTime(0, 0)),
                              QDateTime(QDate(2024, 3, 12), QTime(23, 0))),
              -2);
    // Midnight to midnight is what counts: these are about 25 hours apart but cross two midnights,
    // so dividing the elapsed time by 24 hours would give 1.
    EXPECT_EQ(calendarDaysAgo(QDateTime(QDate(2024, 3, 30), QTime(23, 0)),
                              QDateTime(QDate(2024, 4, 1), QTime(0, 0))),
              2);
}

TEST(FormatCountdown, MinutesOrHours) {
    EXPECT_EQ(formatCountdown(5s), QStringLiteral("0:05"));
    // Fractions of a second are cut off, not rounded up, otherwise this would already read
    // 1:00:00.
    EXPECT_EQ(formatCountdown(59min + 59s + 999ms), QStringLiteral("59:59"));
    EXPECT_EQ(formatCountdown(1h), QStringLiteral("1:00:00"));
    // Hours run on past 24, as there is no field for days.
    EXPECT_EQ(formatCountdown(25h + 1min + 2s), QStringLiteral("25:01:02"));
    EXPECT_EQ(formatCountdown(-3s), QStringLiteral("0:00"));
}

TEST(Kaomoji, TableHoldsExactCodePoints) {
    // A fatal assertion, because front and back below need a list that is not empty.
    ASSERT_EQ(Kaomoji::all().size(), 12);
    EXPECT_EQ(Kaomoji::all().front().name, QStringLiteral("tableflip"));
    EXPECT_EQ(Kaomoji::all().back().name, QStringLiteral("fight"));
    // Compared by number, since a misplaced combining mark is hard to see in a rendered string.
    const QList<uint> lenny{0x28, 0x20, 0x361, 0xB0, 0x20, 0x35C, 0x296, 0x20, 0x361, 0xB0, 0x29};
    EXPECT_EQ(Kaomoji::lookup(QStringLiteral("lenny"))->toUcs4(), lenny);
    EXPECT_EQ(Kaomoji::lookup(QStringLiteral("Shrug")), QStringLiteral(u"\u00AF\\_(\u30C4)_/\u00AF"));
    EXPECT_EQ(Kaomoji::lookup(QStringLiteral("happy"))->at(1), QChar(0xFF61));
    EXPECT_EQ(Kaomoji::lookup(QStringLiteral("tableflip"))->at(7), QChar(0xFE35));
    EXPECT_EQ(Kaomoji::lookup(QStringLiteral("nope")), std::nullopt);
}

TEST(Kaomoji, RewritesComposerCommands) {
    const QString shrug = *Kaomoji::lookup(QStringLiteral("shrug"));
    EXPECT_EQ(Kaomoji::rewriteIfMatch(QStringLiteral("/SHRUG")), shrug);
    // The command moves to the end: the spaces after it are dropped, the trailing space of the
    // text is kept and so separates it from the kaomoji.
    EXPECT_EQ(Kaomoji::rewriteIfMatch(QStringLiteral("/shrug  me too ")), QStringLiteral("me too ") + shrug);
    EXPECT_EQ(Kaomoji::rewriteIfMatch(QStringLiteral("/shrug ")), shrug);
    // The name must end at a space or at the end of the text, so a longer word is not taken for
    // the command.
    EXPECT_EQ(Kaomoji::rewriteIfMatch(QStringLiteral("/shrugs")), std::nullopt);
    EXPECT_EQ(Kaomoji::rewriteIfMatch(QStringLiteral("shrug")), std::nullopt);
    EXPECT_EQ(Kaomoji::rewriteIfMatch(QStringLiteral("/")), std::nullopt);
}

// Letters that cannot be folded act as word breaks, and breaks at either end vanish. A result of
// one character is refused as empty. The limit is 24 characters: the alphabet row stops at x, and
// where the 24th is a hyphen it is dropped as well, leaving 23.
TEST(NormalizeTag, SlugRules) {
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"Caf\u00E9 Society!", "cafe-society"},
        {"  --Hello__World--  ", "hello-world"},
        {"Stra\u00DFe", "stra-e"},
        {"a", ""},
        {"\u00DF", ""},
        {"\u041F\u0440\u0438\u0432\u0435\u0442", ""},
        {"abcdefghijklmnopqrstuvwxyzabcd", "abcdefghijklmnopqrstuvwx"},
        {"abcdefghijklmnopqrstuvw-xyz", "abcdefghijklmnopqrstuvw"},
        {"\u00D8resund \u0141\u00F3d\u017A", "resund-odz"},
        // Accents written as combining marks are folded, not word breaks.
        {"Cafe\u0301s Society", "cafes-society"},
        {"\u0130stanbul", "istanbul"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeTag(c.text), c.expected) << c.text.toStdString();
}

TEST(NormalizeTag, FoldsEveryListedDiacritic) {
    const struct {
        QString letters;
        char base;
    } groups[] = {
        {"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u0101\u0103\u0105", 'a'},
        {"\u00E7\u0107\u0109\u010B\u010D", 'c'},
        {"\u010F", 'd'},
        {"\u00E8\u00E9\u00EA\u00EB\u0113\u0115\u0117\u0119\u011B", 'e'},
        {"\u011D\u011F\u0121\u0123", 'g'},
        {"\u0125", 'h'},
        {"\u00EC\u00ED\u00EE\u00EF\u0129\u012B\u012D\u012F", 'i'},
        {"\u0135", 'j'},
        {"\u0137", 'k'},
        {"\u013A\u013C\u013E", 'l'},
        {"\u00F1\u0144\u0146\u0148", 'n'},
        {"\u00F2\u00F3\u00F4\u00F5\u00F6\u014D\u014F\u0151", 'o'},
        {"\u0155\u0157\u0159", 'r'},
        {"\u015B\u015D\u015F\u0161", 's'},
        {"\u0163\u0165", 't'},
        {"\u00F9\u00FA\u00FB\u00FC\u0169\u016B\u016D\u016F\u0171\u0173", 'u'},
        {"\u0175", 'w'},
        {"\u00FD\u00FF\u0177", 'y'},
        {"\u017A\u017C\u017E", 'z'},
    };
    qsizetype letters = 0;
    for (const auto& group : groups) {
        // Adding the upper-case forms also gives the groups of one letter two characters, the
        // least that normalizeTag accepts. The largest group has 10 letters and so yields 20,
        // below the cut at 24.
        letters += group.letters.size();
        // Upper-case forms fold too, since the text is lower-cased first.
        EXPECT_EQ(normalizeTag(group.letters + group.letters.toUpper()),
                  QString(group.letters.size() * 2, QChar(group.base)).left(24))
            << group.base;
    }
    // Catches a letter dropped from the table by accident, which the loop alone would not notice.
    EXPECT_EQ(letters, 80);
}

} // namespace

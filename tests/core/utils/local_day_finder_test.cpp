#include "core/utils/local_day_finder.h"
#include "tests/support/case_name.h"
#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

struct DayCase {
    const char* name;
    const char* zone;
    QList<std::pair<const char*, QDate>> instants; // asked in this order, of one finder
};

class LocalDayFinderTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(LocalDayFinderTest, TellsTheLocalDayOnBothSidesOfMidnightAndOfAnOffsetChange) {
    const DayCase& c = GetParam();
    const belmiq::testing::ScopedTimeZone zone(c.zone);
    const auto check = [&](LocalDayFinder& days, const std::pair<const char*, QDate>& instant) {
        EXPECT_EQ(days.dayOf(utc(instant.first)), instant.second) << instant.first;
        EXPECT_EQ(utc(instant.first).toLocalTime().date(), instant.second) << "the table itself, at " << instant.first;
    };
    LocalDayFinder forwards;
    for (const auto& instant : c.instants)
        check(forwards, instant);
    LocalDayFinder backwards;
    for (auto instant = c.instants.crbegin(); instant != c.instants.crend(); ++instant)
        check(backwards, *instant);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalDayFinderTest,
    ::testing::Values(
        DayCase{"utc",
                "UTC",
                {{"2025-03-29T23:59:59.999Z", QDate(2025, 3, 29)}, {"2025-03-30T00:00:00Z", QDate(2025, 3, 30)}}},
        // Summer time starts on 30 March at 01:00 UTC and ends on 26 October at 01:00 UTC:
        // the midnight after each change is an hour away from the one before it.
        DayCase{"berlin across both changes",
                "Europe/Berlin",
                {{"2025-03-29T22:59:59.999Z", QDate(2025, 3, 29)},
                 {"2025-03-29T23:00:00Z", QDate(2025, 3, 30)},
                 {"2025-03-30T00:59:59Z", QDate(2025, 3, 30)},
                 {"2025-03-30T01:00:00Z", QDate(2025, 3, 30)},
                 {"2025-03-30T21:59:59.999Z", QDate(2025, 3, 30)},
                 {"2025-03-30T22:00:00Z", QDate(2025, 3, 31)},
                 {"2025-10-25T21:59:59Z", QDate(2025, 10, 25)},
                 {"2025-10-25T22:00:00Z", QDate(2025, 10, 26)},
                 {"2025-10-26T22:59:59Z", QDate(2025, 10, 26)},
                 {"2025-10-26T23:00:00Z", QDate(2025, 10, 27)}}},
        // Clocks go back from midnight to 23:00 on 6 April, so an hour of 5 April comes twice,
        // and go forward from midnight to 01:00 on 7 September, so that day has no midnight.
        DayCase{"santiago where the change is at midnight",
                "America/Santiago",
                {{"2025-04-06T02:59:59Z", QDate(2025, 4, 5)},
                 {"2025-04-06T03:00:00Z", QDate(2025, 4, 5)},
                 {"2025-04-06T03:59:59Z", QDate(2025, 4, 5)},
                 {"2025-04-06T04:00:00Z", QDate(2025, 4, 6)},
                 {"2025-09-07T03:59:59Z", QDate(2025, 9, 6)},
                 {"2025-09-07T04:00:00Z", QDate(2025, 9, 7)}}},
        DayCase{"a zone given as a rule", "XST-5:30", {{"2025-06-01T18:29:59Z", QDate(2025, 6, 1)},
                                                     {"2025-06-01T18:30:00Z", QDate(2025, 6, 2)}}}),
    belmiq::testing::NamedCase());

} // namespace

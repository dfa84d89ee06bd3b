/*
 * Checks the battle bonuses of hats from the stat table to the text and the chip row that present
 * them. hatStatsOf() gives the numbers for an id, hatStatNumber() rounds and writes one number for
 * the current language, and hatBonusText() and HatBonusChips show those that are not zero. The
 * language is a process-wide setting, so tests change it only through LanguageGuard.
 */
#include "shared/hats/hat_bonus.h"

#include "core/l10n/translations.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace belmiq;

namespace {

// Switches the language for one scope. It goes back to English and not to the language set before,
// so guards should not be nested.
class LanguageGuard {
public:
    explicit LanguageGuard(const QString& language) { l10n::setCurrentLanguage(language); }
    ~LanguageGuard() { l10n::setCurrentLanguage(QStringLiteral("en")); }
};

TEST(HatStats, AreHalfTheTable) {
    // The values are positional: armor comes first, crit seventh and thorns eighth, as the broken
    // crown's chips further down confirm.
    EXPECT_EQ(hatStatsOf(QStringLiteral("fedora")), (HatStats{0.75, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(hatStatsOf(QStringLiteral("halo")), (HatStats{0, 0, 0.75, 3, 0, 0, 0, 0}));
    EXPECT_EQ(hatStatsOf(QStringLiteral("broken_crown")), (HatStats{0.5, 0, 0, 0, 0, 0, 0.625, 0.25}));
    // No id and an unknown id behave alike: all stats are zero and there is no text at all, rather
    // than an intro with nothing under it.
    for (const std::optional<QString>& id : {std::optional<QString>(), std::optional<QString>("no_such_hat")}) {
        EXPECT_EQ(hatStatsOf(id), HatStats{});
        EXPECT_TRUE(hatStatEntries(hatStatsOf(id)).isEmpty());
        EXPECT_EQ(hatBonusText(id), std::nullopt);
    }
    // The battle engine reads the plain table the same way.
    static_assert(belmiq::hatStatsOf(std::string_view("usurper_crown")) == HatStats{1, 0, 0, 0, 0, 0, 1.25, 0.5});
}

TEST(HatStats, ValueSemanticsAndTextForm) {
    const HatStats a{1, 0, 2, 0, 0, 0, 0, 0.5};
    const HatStats b{1, 0, 2, 0, 0, 0, 0, 0.5};
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or Qt's hash containers would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (HatStats{1, 0, 2, 0, 0, 0, 0, 0.25}));
    // The text form leaves out zero stats and writes whole numbers with one decimal, as in 2.0.
    EXPECT_EQ(hatStatsText(hatStatsOf(QStringLiteral("crown"))), "HatStats(armor: 0.5, health: 0.75, crit: 0.75)");
    EXPECT_EQ(hatStatsText(HatStats{2, 0, 0, 0, 0, 0, 0, 0}), "HatStats(armor: 2.0)");
}

TEST(HatStatNumber, RoundsAndWritesTheLanguagesDecimalMark) {
    struct Case {
        const char* language;
        double value;
        const char* text;
    };
    // 0.625 is exact in binary, so it is a true tie and rounds away from zero, on the negative
    // side too. 1.005 is stored slightly below its written value, so it rounds to 1.00 and loses
    // its trailing zeros.
    for (const Case& c : {Case{"en", 0.75, "0.75"}, Case{"en", 3, "3"}, Case{"en", 0.625, "0.63"},
                          Case{"en", 1.005, "1"}, Case{"en", -0.625, "-0.63"}, Case{"pl", 1.25, "1,25"},
                          Case{"de", 0.5, "0,5"}, Case{"tr", 3, "3"}, Case{"ar", 1.25, "1.25"},
                          Case{"fr", 8.25, "8,25"}}) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.value));
        LanguageGuard language(QString::fromLatin1(c.language));
        EXPECT_EQ(hatStatNumber(c.value), QString::fromLatin1(c.text));
    }
}

TEST(HatBonusText, ListsTheBonusesUnderTheIntro) {
    EXPECT_EQ(hatBonusText(QStringLiteral("fedora")), "In Riraza Riravud battles:\nTakes 0.75% less damage");
    // From here to the end of the test numbers use a decimal comma, so the crit bonus of 0.625
    // reads 0,63.
    LanguageGuard polish(QStringLiteral("pl"));
    EXPECT_TRUE(hatBonusText(QStringLiteral("broken_crown"))->contains(QStringLiteral("0,63")));
}

TEST(HatBonusChips, ShowTheNonZeroBonusesInKindOrder) {
    HatBonusChips chips(QStringLiteral("broken_crown"), 14);
    EXPECT_EQ(chips.objectName(), "hat_bonus_broken_crown");
    EXPECT_EQ(chips.kinds(), (QList<HatStatKind>{HatStatKind::armor, HatStatKind::crit, HatStatKind::thorns}));
    EXPECT_EQ(chips.valueTexts(), (QStringList{"0.5%", "0.63%", "0.25%"}));
    // The form depends on the kind of bonus: some are percentages, others a signed plain amount.
    EXPECT_EQ(HatBonusChips(QStringLiteral("graduation"), 14).valueTexts(), (QStringList{"0.5%", "+0.25"}));

    const HatBonusChips empty(QStringLiteral("no_such_hat"), 14);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));

    // Squeezed below its natural width the row scales down instead of spilling over.
    chips.resize(chips.sizeHint().width() / 2, chips.sizeHint().height());
    QImage image(chips.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    chips.render(&image);
    // Columns are visited from left to right, so the last assignment holds the rightmost column
    // with ink. Past the middle, it shows that the squeezed row still uses its width.
    int lastInk = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                lastInk = x;
    EXPECT_GT(lastInk, image.width() / 2);
}

} // namespace

/*
 * Turns a count into a plural form name and that name into a table key. pluralKey takes the count
 * from the call's arguments, pluralForm picks the rule by language, and a key without a matching
 * variant comes back as it was.
 */
#include "core/l10n/plural_rules.h"

namespace belmiq::l10n {

namespace {

// The % operator keeps the sign of n, so -1 % 100 is -1; adding the divisor gives 99, inside the
// ranges tested below.
qint64 euclideanRemainder(qint64 n, qint64 divisor) {
    const qint64 r = n % divisor;
    return r < 0 ? r + divisor : r;
}

QString arabicForm(qint64 n) {
    const qint64 mod100 = euclideanRemainder(n, 100);
    if (n == 0)
        return QStringLiteral("zero");
    if (n == 1)
        return QStringLiteral("one");
    if (n == 2)
        return QStringLiteral("two");
    if (mod100 >= 3 && mod100 <= 10)
        return QStringLiteral("few");
    if (mod100 >= 11)
        return QStringLiteral("many");
    // Left for remainders 0 to 2 of larger counts: 100, 101 and 102 end here, while 103 is "few"
    // and 111 "many".
    return QStringLiteral("other");
}

// Polish shares the Russian rule, so 21, 31, 101 ... are "one" there as well.
QString slavicForm(qint64 n) {
    const qint64 mod10 = euclideanRemainder(n, 10);
    const qint64 mod100 = euclideanRemainder(n, 100);
    if (mod10 == 1 && mod100 != 11)
        return QStringLiteral("one");
    // The teens are excluded: 22 is "few", but 12 is "many".
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        return QStringLiteral("few");
    return QStringLiteral("many");
}

} // namespace

QString pluralForm(const QString& language, qint64 n) {
    if (language == u"ar")
        return arabicForm(n);
    if (language == u"pl" || language == u"ru")
        return slavicForm(n);
    return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString pluralKey(const QString& key, const TrArgs& args, const QString& language,
                  const TranslationTable* table) {
    const QString* count = findArg(args, u"count");
    if (!count)
        count = findArg(args, u"n");
    if (!count || !table)
        return key;
    bool isInteger = false;
    const qint64 n = count->toLongLong(&isInteger, 10);
    // Text such as "1,234" does not parse and keeps the base key.
    if (!isInteger)
        return key;
    const QString variant = key + u'.' + pluralForm(language, n);
    return table->contains(variant) ? variant : key;
}

} // namespace belmiq::l10n

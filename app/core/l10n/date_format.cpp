#include "core/l10n/date_format.h"

#include "core/l10n/translations.h"

#include <QHash>

#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

namespace belmiq::l10n {

namespace {

icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Date formatting data of one locale, made once and kept.
class LocaleDates {
public:
    explicit LocaleDates(const QString& dateLocale) {
        QByteArray id = dateLocale.toLatin1();
        // Arabic dates are written with Western digits.
        if (dateLocale == u"ar")
            id += "@numbers=latn";
        _locale = icu::Locale(id.constData());
        UErrorCode status = U_ZERO_ERROR;
        _generator.reset(icu::DateTimePatternGenerator::createInstance(_locale, status));
        if (U_FAILURE(status))
            _generator.reset();
    }

    QString format(const QDateTime& time, const icu::UnicodeString& pattern) const {
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat formatter(pattern, _locale, status);
        if (U_FAILURE(status))
            return {};
        formatter.adoptTimeZone(new icu::SimpleTimeZone(time.offsetFromUtc() * 1000, u"local"));
        icu::UnicodeString out;
        formatter.format(UDate(time.toMSecsSinceEpoch()), out);
        return fromIcu(out);
    }

    icu::UnicodeString patternFor(const QString& skeleton) const {
        if (!_generator)
            return toIcu(skeleton);
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString pattern = _generator->getBestPattern(toIcu(skeleton), status);
        return U_FAILURE(status) ? toIcu(skeleton) : pattern;
    }

private:
    icu::Locale _locale;
    std::unique_ptr<icu::DateTimePatternGenerator> _generator;
};

const LocaleDates& localeDates(const QString& dateLocale) {
    static QHash<QString, std::shared_ptr<const LocaleDates>> cache;
    auto& entry = cache[dateLocale];
    if (!entry)
        entry = std::make_shared<const LocaleDates>(dateLocale);
    return *entry;
}

} // namespace

QString formatDate(const QDateTime& time, const QString& pattern) {
    return localeDates(getDateLocale()).format(time, toIcu(pattern));
}

QString formatDateSkeleton(const QDateTime& time, const QString& skeleton) {
    const LocaleDates& dates = localeDates(getDateLocale());
    return dates.format(time, dates.patternFor(skeleton));
}

void initializeDateFormatting() {
    // Only the shown language's: each language's pattern data holds its own share of the locale
    // data for as long as the app runs, and another language's is made at its first date.
    localeDates(getDateLocale());
}

} // namespace belmiq::l10n

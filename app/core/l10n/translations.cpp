/*
 * Holds the current language and answers text lookups from its table, with English as the second
 * choice. trArgs first picks a plural key, then looks up its text, then fills the placeholders. A
 * language change goes through setCurrentLanguage, which updates the value that lookups read, then
 * the toolkit, then the listeners.
 */
#include "core/l10n/translations.h"

#include "core/l10n/device_language.h"
#include "core/l10n/language_changes.h"
#include "core/l10n/platform_language.h"
#include "core/l10n/plural_rules.h"
#include "core/l10n/translation_tables.h"
#include "core/utils/preferences.h"

namespace belmiq::l10n {

namespace {

QString& currentLanguageValue() {
    static QString language = QStringLiteral("en");
    return language;
}

// The language is read on each call, so a change takes effect at the next lookup. An unsupported
// code has a null table, which findText skips, leaving English.
const QString* lookup(const QString& key) {
    return findText(key, {translationTable(currentLanguageValue()), translationTable(QStringLiteral("en"))});
}

} // namespace

const QStringList& supportedLanguages() {
    static const QStringList languages{
        QStringLiteral("en"), QStringLiteral("pl"), QStringLiteral("de"),
        QStringLiteral("ru"), QStringLiteral("es"), QStringLiteral("fr"),
        QStringLiteral("pt"), QStringLiteral("tr"), QStringLiteral("ar"),
    };
    return languages;
}

QString tr(const QString& key) {
    const QString* text = lookup(key);
    return text ? *text : key;
}

QString trOr(const QString& key, const QString& fallback) {
    const QString* text = lookup(key);
    return text ? *text : fallback;
}

QString trArgs(const QString& key, const TrArgs& args) {
    const QString& language = currentLanguageValue();
    return fillPlaceholders(tr(pluralKey(key, args, language, translationTable(language))), args);
}

// Codes missing from the list, "en" among them, fall through to "en_US".
QString dateLocaleFor(const QString& language) {
    static const QList<std::pair<QString, QString>> locales{
        {QStringLiteral("pl"), QStringLiteral("pl_PL")}, {QStringLiteral("de"), QStringLiteral("de_DE")},
        {QStringLiteral("ru"), QStringLiteral("ru_RU")}, {QStringLiteral("es"), QStringLiteral("es_ES")},
        {QStringLiteral("fr"), QStringLiteral("fr_FR")}, {QStringLiteral("pt"), QStringLiteral("pt_BR")},
        {QStringLiteral("tr"), QStringLiteral("tr_TR")}, {QStringLiteral("ar"), QStringLiteral("ar")},
    };
    for (const auto& [code, locale] : locales) {
        if (code == language)
            return locale;
    }
    return QStringLiteral("en_US");
}

QString getDateLocale() {
    return dateLocaleFor(currentLanguageValue());
}

const QString& currentLanguage() {
    return currentLanguageValue();
}

void setCurrentLanguage(const QString& language) {
    // The value must change before listeners run, because their callbacks fetch texts through tr
    // and would otherwise get the old language.
    currentLanguageValue() = language;
    applyPlatformLanguage(language);
    languageChanges().setValue(language);
}

LanguageChanges& languageChanges() {
    // Created on first use with the language of that moment. If that first use is inside
    // setCurrentLanguage, setValue finds an equal value and emits nothing; nobody can have
    // connected yet.
    static LanguageChanges changes(currentLanguageValue());
    return changes;
}

QCoro::Task<> loadLanguagePreference() {
    const std::optional<QString> stored = Preferences::instance().getString(QStringLiteral("language"));
    setCurrentLanguage(stored ? *stored : detectDeviceLanguage());
    // The boot asks this while the keyring looks up the session, so the tables that the first
    // view's texts come from are read then rather than while the view is built.
    translationTable(currentLanguage());
    translationTable(QStringLiteral("en"));
    co_return;
}

} // namespace belmiq::l10n

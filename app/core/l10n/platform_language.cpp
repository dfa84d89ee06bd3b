#include "core/l10n/platform_language.h"

#include "core/l10n/translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace belmiq::l10n {

namespace {

// English is the language the toolkit speaks already; it needs no translation file.
void swapQtTranslation(const QLocale& locale) {
    static QPointer<QTranslator> installed;
    if (!QCoreApplication::instance())
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (locale.language() == QLocale::English)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

// A widget takes the default locale when it is created; open windows that did
// not choose a locale of their own take the new one, and their children with them.
void relocaleOpenWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->testAttribute(Qt::WA_SetLocale))
            window->unsetLocale();
    }
}

} // namespace

void applyPlatformLanguage(const QString& language) {
    const QLocale locale(supportedLanguages().contains(language) ? language : QStringLiteral("en"));
    QLocale::setDefault(locale);
    QGuiApplication::setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    relocaleOpenWindows();
    swapQtTranslation(locale);
}

} // namespace belmiq::l10n

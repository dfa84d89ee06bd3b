/*
 * Turns registration input and server refusals into translated texts for the sign-in forms. The
 * local rules look at the typed text alone and give the first error they meet, while the refusal
 * functions map an ApiException's status and code to a message or to the field it belongs under.
 * No state is kept.
 */
#include "features/auth/utils/sign_in_validation.h"

#include "core/l10n/translations.h"

namespace belmiq {

namespace {

QString signInText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

} // namespace

std::optional<QString> registerEmailError(const QString& text) {
    const QString email = text.trimmed();
    if (email.isEmpty())
        return signInText("enter_email");
    const qsizetype at = email.indexOf(u'@');
    if (email.size() > 254 || at <= 0 || at == email.size() - 1 || email.indexOf(u'.', at + 1) < 0)
        return signInText("email_invalid");
    return std::nullopt;
}

// Lengths count UTF-16 units of the untrimmed text, so spaces count too; 8 and 256 themselves
// pass.
std::optional<QString> registerPasswordError(const QString& text) {
    if (text.size() < 8)
        return signInText("password_too_short");
    if (text.size() > 256)
        return signInText("password_too_long");
    return std::nullopt;
}

std::optional<QString> passwordConfirmError(const QString& password, const QString& confirmation) {
    if (password != confirmation)
        return signInText("passwords_no_match");
    return std::nullopt;
}

QString signInRefusedMessage(const ApiException& error) {
    if (error.status == 403 && error.code == u"EMAIL_NOT_VERIFIED")
        return signInText("email_not_verified");
    if (error.status == 403 && error.code == u"ACCOUNT_BANNED") {
        // find() is used only on an object; any other body takes end(), and the same test below
        // keeps that iterator from being dereferenced. A missing, null or blank reason falls back
        // to the plain banned text.
        const auto reason = error.body.is_object() ? error.body.find("reason") : error.body.end();
        const QString text = error.body.is_object() && reason != error.body.end() && !reason->is_null()
                                 ? jsonToQString(*reason).trimmed()
                                 : QString();
        if (!text.isEmpty())
            return l10n::trArgs(QStringLiteral("login_account_banned_reason"), {{QStringLiteral("reason"), text}});
        return signInText("login_account_banned");
    }
    return signInText("invalid_credentials");
}

// Known codes decide first. Without one, a 409 is taken as a conflict over the username if its
// text mentions that word, otherwise over the email. What remains goes to the general line, where
// a 500 with no text ends in ": 500".
RegisterRefusal registerRefusal(const ApiException& error) {
    RegisterRefusal refusal;
    const QString code = error.code.value_or(QString());
    if (code == u"USERNAME_TAKEN")
        refusal.username = signInText("username_taken");
    else if (code == u"EMAIL_TAKEN")
        refusal.email = signInText("email_taken");
    else if (code == u"USERNAME_INVALID")
        refusal.username = signInText("username_invalid");
    else if (code == u"EMAIL_INVALID")
        refusal.email = signInText("email_invalid");
    else if (code == u"PASSWORD_TOO_SHORT" || code == u"PASSWORD_REQUIRED")
        refusal.password = signInText("password_too_short");
    else if (code == u"PASSWORD_TOO_LONG")
        refusal.password = signInText("password_too_long");
    else if (error.status == 409 && error.error.toLower().contains(u"username"))
        refusal.username = signInText("username_taken");
    else if (error.status == 409)
        refusal.email = signInText("email_taken");
    else
        refusal.errorLine = error.error.isEmpty()
                                ? signInText("error_prefix") + QStringLiteral(": ") + QString::number(error.status)
                                : error.error;
    return refusal;
}

} // namespace belmiq

/*
 * Checks the texts a user sees when a sign-in or registration is refused, first by the form's own
 * rules and then by the server. Each test is a table of named rows, and a loop compares the row's
 * result with the expected one. The first test calls the field checks while its table is being
 * built, while the other two store hand-made ApiException objects and map them in the loop, so no
 * request is sent. Most expected texts come from the same translation lookup, so rows hold keys
 * instead of wording.
 */
#include "core/l10n/translations.h"
#include "core/models/username_rule.h"
#include "features/auth/utils/sign_in_validation.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The field checks return an optional in which std::nullopt means the value passes, so the
// expected text is wrapped the same way to be comparable with it.
std::optional<QString> text(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

TEST(RegisterForm, LocalRulesFirstFailingWins) {
    // One character past the longest accepted password; the row with 256 characters shows the last
    // length that still passes.
    const QString long257(257, u'x');
    // 250 letters plus the five characters of "@b.co" make 255, one over the limit of 254. The @
    // and the dot are well placed, so nothing but the length can refuse this address.
    const QString email255 = QString(250, u'a') + "@b.co";
    const struct {
        const char* name;
        std::optional<QString> actual;
        std::optional<QString> expected;
    } cases[] = {
        {"empty e-mail", registerEmailError("  "), text("enter_email")},
        {"plain e-mail", registerEmailError(" ada@example.com "), std::nullopt},
        {"dot right after @", registerEmailError("ada@.com"), std::nullopt},
        {"dot only before @", registerEmailError("a.da@example"), text("email_invalid")},
        {"starts with @", registerEmailError("@example.com"), text("email_invalid")},
        {"ends with @", registerEmailError("ada.example.com@"), text("email_invalid")},
        {"no @", registerEmailError("ada.example.com"), text("email_invalid")},
        {"over 254", registerEmailError(email255), text("email_invalid")},
        {"empty password", registerPasswordError(""), text("password_too_short")},
        {"7 characters", registerPasswordError("1234567"), text("password_too_short")},
        {"8 spaces", registerPasswordError("        "), std::nullopt},
        {"256 characters", registerPasswordError(QString(256, u'x')), std::nullopt},
        {"257 characters", registerPasswordError(long257), text("password_too_long")},
        {"same confirmation", passwordConfirmError("secret-pw", "secret-pw"), std::nullopt},
        {"confirmation differs by a blank", passwordConfirmError("secret-pw", "secret-pw "), text("passwords_no_match")},
        {"username ab plus blank", usernameFieldError("ab ", l10n::tr), text("username_too_short")},
        {"username abc", usernameFieldError("abc", l10n::tr), std::nullopt},
        {"username double separator", usernameFieldError("a..b", l10n::tr), text("username_invalid_chars")},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all failing rows. The rows
    // share a single assertion, which makes the name the way to tell them apart.
    for (const auto& row : cases)
        EXPECT_EQ(row.actual, row.expected) << row.name;
}

// Builds a refusal as the API layer would throw it. Left-out arguments give an empty error text
// and a JSON null body, which is what the "no body" and "without text" rows rely on.
ApiException refused(int status, std::optional<QString> code, QString error = {}, Json body = nullptr) {
    return ApiException(status, std::move(error), std::move(code), std::nullopt, std::move(body));
}

TEST(SignInRefusal, TheTextForEachRefusal) {
    // The code counts together with its status: EMAIL_NOT_VERIFIED has its own text on 403 but
    // reads as wrong credentials on 401. A ban reason is trimmed before use, so " spam " is shown
    // as "spam", and a reason of three blanks gives the same text as no reason.
    const struct {
        const char* name;
        ApiException error;
        QString expected;
    } cases[] = {
        {"unverified", refused(403, "EMAIL_NOT_VERIFIED"), l10n::tr("email_not_verified")},
        {"banned with reason", refused(403, "ACCOUNT_BANNED", "", {{"reason", " spam "}}),
         l10n::trArgs("login_account_banned_reason", {{"reason", "spam"}})},
        {"banned, blank reason", refused(403, "ACCOUNT_BANNED", "", {{"reason", "   "}}), l10n::tr("login_account_banned")},
        {"banned, no body", refused(403, "ACCOUNT_BANNED"), l10n::tr("login_account_banned")},
        {"other 403", refused(403, "SOMETHING"), l10n::tr("invalid_credentials")},
        {"401", refused(401, "INVALID_CREDENTIALS"), l10n::tr("invalid_credentials")},
        {"unverified code on 401", refused(401, "EMAIL_NOT_VERIFIED"), l10n::tr("invalid_credentials")},
    };
    for (const auto& row : cases)
        EXPECT_EQ(signInRefusedMessage(row.error), row.expected) << row.name;
}

TEST(RegisterRefusalTable, EachRefusalGoesToItsField) {
    // Takes a pointer to member so one helper can fill the username, the e-mail or the password.
    // The other fields stay as default construction leaves them.
    const auto field = [](std::optional<QString> RegisterRefusal::*member, const char* key) {
        RegisterRefusal refusal;
        refusal.*member = text(key);
        return refusal;
    };
    // A known code picks the field. Without a code a 409 is sorted by its error text: "UserName
    // exists" goes to the username whatever its letter case, and "duplicate" falls to the e-mail.
    // Other failures go to errorLine.
    const struct {
        const char* name;
        ApiException error;
        RegisterRefusal expected;
    } cases[] = {
        {"username taken", refused(409, "USERNAME_TAKEN"), field(&RegisterRefusal::username, "username_taken")},
        {"email taken", refused(409, "EMAIL_TAKEN"), field(&RegisterRefusal::email, "email_taken")},
        {"username invalid", refused(400, "USERNAME_INVALID"), field(&RegisterRefusal::username, "username_invalid")},
        {"email invalid", refused(400, "EMAIL_INVALID"), field(&RegisterRefusal::email, "email_invalid")},
        {"password required", refused(400, "PASSWORD_REQUIRED"), field(&RegisterRefusal::password, "password_too_short")},
        {"password too long", refused(400, "PASSWORD_TOO_LONG"), field(&RegisterRefusal::password, "password_too_long")},
        {"409 naming the username", refused(409, std::nullopt, "UserName exists"),
         field(&RegisterRefusal::username, "username_taken")},
        {"409 otherwise", refused(409, std::nullopt, "duplicate"), field(&RegisterRefusal::email, "email_taken")},
        {"500 with text", refused(500, std::nullopt, "database down"), [] {
             // This text is the server's own and not a translation key, so the helper above can't
             // build it.
             RegisterRefusal refusal;
             refusal.errorLine = "database down";
             return refusal;
         }()},
        {"500 without text", refused(500, std::nullopt), [] {
             RegisterRefusal refusal;
             // With no text from the server the status is put after the translated prefix, so the
             // line ends in ": 500" instead of being empty.
             refusal.errorLine = l10n::tr("error_prefix") + ": 500";
             return refusal;
         }()},
    };
    for (const auto& row : cases)
        EXPECT_EQ(registerRefusal(row.error), row.expected) << row.name;
}

} // namespace

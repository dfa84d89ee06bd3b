// Feeds arbitrary texts to the link recognisers and aborts when a result breaks its contract:
// found links are parts of the text, parsed links read what they promise, typed invite codes
// are the text itself or made of letters and digits.

#include "core/utils/platform/link_parts.h"
#include "core/utils/platform/link_recognisers.h"
#include "core/utils/platform/share_links.h"

#include <QRegularExpression>
#include <QUrl>

#include "fuzz/fuzz_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace belmiq;

namespace {

[[noreturn]] void fail(const char* what, const QString& text) {
    belmiq::fuzz::fail("link", what, text);
}

void check(bool holds, const char* what, const QString& text) {
    if (!holds)
        fail(what, text);
}

void checkJoinLinks(const QString& text) {
    const auto found = findJoinLink(text);
    if (!found)
        return;
    // A found link has to be an unbroken piece of the input, not a rebuilt or normalised one.
    check(text.contains(*found), "found join link not in the text", text);
    // Finding a link does not oblige parseJoinLink to accept it; only a link that does parse must
    // carry a slug.
    if (const auto parts = parseJoinLink(*found))
        check(!parts->slug.isEmpty(), "join link without a slug", text);
}

void checkSubdomainLinks(const QString& text) {
    // The \z matches at the very end only, whereas $ would also let a trailing newline through.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{6,32}\\z"));
    if (const auto link = parseServerSubdomainLink(text)) {
        check(link->host == link->host.toLower() && link->host.contains(u'.'), "subdomain host of a wrong shape", text);
        check(!link->code || code.match(*link->code).hasMatch(), "subdomain code of a wrong shape", text);
    }
    if (const auto found = findServerSubdomainLink(text)) {
        check(text.contains(*found), "found subdomain link not in the text", text);
        // Stricter than for join links: whatever the finder returns, the parser has to accept as
        // well.
        check(parseServerSubdomainLink(*found).has_value(), "found subdomain link does not parse", text);
    }
}

void checkInviteInput(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{4,32}\\z"));
    const auto invite = inviteCodeFromInput(text);
    if (!invite)
        return;
    const QString trimmed = text.trimmed();
    check(!invite->isEmpty(), "empty invite code", text);
    // Three outcomes are allowed. An input such as "my-code" may come back unchanged although its
    // hyphen fails the pattern, a code taken out of a longer text has to match the pattern, and
    // with "code=" in the input any non-empty value passes.
    check(*invite == trimmed || code.match(*invite).hasMatch() || trimmed.contains(QLatin1String("code=")),
          "invite code neither the text, a code nor a query value", text);
}

void checkLinkParts(const QString& text) {
    const QUrl url(text);
    const QStringList all = pathSegments(url);
    const QStringList nonEmpty = nonEmptyPathSegments(url);
    // A null QString equals an empty one, so this finds both kinds of empty segment.
    check(nonEmpty.size() <= all.size() && !nonEmpty.contains(QString()), "empty path segment kept", text);
    // The answer is not checked; the call is there to run the function on the text.
    isOwnLink(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the encoding and the rest is the text, which is why an input without
    // any byte is turned away above.
    const QString text = belmiq::fuzz::textOf(data + 1, size - 1, data[0]);
    checkJoinLinks(text);
    checkSubdomainLinks(text);
    checkInviteInput(text);
    checkLinkParts(text);
    return 0;
}

#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <functional>

// The message text patterns are ECMAScript expressions run on PCRE2. The pieces here keep the
// ECMAScript meaning where the two engines differ.
namespace belmiq::ecma_regex {

// ECMAScript "\s": white space and line terminators, Unicode-wide even outside Unicode mode.
inline constexpr QStringView kSpaceClass =
    u"\\t\\n\\x{0B}\\f\\r "
    u"\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";
// ECMAScript ".": anything but a line terminator (PCRE2's "." would match "\r").
inline constexpr QStringView kAnyInLine = u"[^\\n\\r\\x{2028}\\x{2029}]";

// `literal` as a pattern that matches ASCII letters in either case and nothing else for them:
// PCRE2's caseless mode folds by Unicode and would take "\u017F" for "s".
QString asciiCaseless(QStringView literal);

// Builds a pattern once; `unicodeMode` gives \p classes and code point semantics to \w, \d and \s.
QRegularExpression compile(const QString& pattern, bool unicodeMode = false);

// The text a pattern runs on. PCRE2 refuses subjects with unpaired surrogates, which ECMAScript
// treats as ordinary code units; each becomes U+FFFD, which every pattern here classifies alike,
// and all offsets stay those of the original text.
class Subject {
public:
    explicit Subject(QStringView text);
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    QStringView view() const { return view_; }

private:
    QString repaired_;
    QStringView view_;
};

// Calls `onMatch` for each match from left to right (each search resumes at the previous end).
// `subject` must come from a Subject.
void forEachMatch(const QRegularExpression& re, QStringView subject,
                  const std::function<void(const QRegularExpressionMatch&)>& onMatch);

// The first match at or after `offset`; `subject` must come from a Subject.
QRegularExpressionMatch matchFrom(const QRegularExpression& re, QStringView subject, qsizetype offset = 0);

} // namespace belmiq::ecma_regex

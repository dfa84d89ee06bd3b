/*
 * Builds patterns and runs them on text that may hold broken UTF-16. A pattern from compile is run
 * by matchFrom or forEachMatch on the view of a Subject, which has replaced the unpaired
 * surrogates. The Subject has to come first, because both matching functions switch off the
 * engine's own validity check.
 */
#include "core/utils/text/ecma_regex.h"

#include <QChar>

namespace belmiq::ecma_regex {

namespace {

bool hasUnpairedSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else
            return true;
    }
    return false;
}

} // namespace

// An ASCII letter becomes a class of its two cases and other characters are escaped: "a." gives
// "[aA]\.".
QString asciiCaseless(QStringView literal) {
    QString pattern;
    for (const QChar c : literal) {
        const char16_t unit = c.unicode();
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'))
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return pattern;
}

QRegularExpression compile(const QString& pattern, bool unicodeMode) {
    QRegularExpression re(pattern, unicodeMode ? QRegularExpression::UseUnicodePropertiesOption
                                               : QRegularExpression::NoPatternOption);
    // Checked only where assertions are enabled; elsewhere an invalid pattern just finds no match.
    Q_ASSERT_X(re.isValid(), "ecma_regex::compile", qPrintable(re.errorString()));
    re.optimize();
    return re;
}

Subject::Subject(QStringView text)
    : view_(text) {
    // Well-formed text is viewed in place without a copy, so the caller's text must outlive the
    // Subject.
    if (!hasUnpairedSurrogate(text))
        return;
    repaired_ = text.toString();
    for (qsizetype i = 0; i < repaired_.size(); ++i) {
        const QChar c = repaired_[i];
        // A proper pair is skipped whole; otherwise its low half would be taken for an unpaired
        // one.
        if (c.isHighSurrogate() && i + 1 < repaired_.size() && repaired_[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            repaired_[i] = QChar::ReplacementCharacter;
    }
    view_ = repaired_;
}

void forEachMatch(const QRegularExpression& re, QStringView subject,
                  const std::function<void(const QRegularExpressionMatch&)>& onMatch) {
    auto it = re.globalMatch(subject, 0, QRegularExpression::NormalMatch,
                             QRegularExpression::DontCheckSubjectStringMatchOption);
    while (it.hasNext())
        onMatch(it.next());
}

QRegularExpressionMatch matchFrom(const QRegularExpression& re, QStringView subject, qsizetype offset) {
    return re.match(subject, offset, QRegularExpression::NormalMatch,
                    QRegularExpression::DontCheckSubjectStringMatchOption);
}

} // namespace belmiq::ecma_regex

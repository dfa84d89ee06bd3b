/*
 * Writes and reads the chat marker for a hat tip and builds the texts shown for it. parse splits
 * the marker, then runs the name through decodeTipName and showableTipName, so a name is cleaned
 * after its escapes are resolved. hatTipLineSpans fills a translated template and returns it in
 * pieces, so that the names can be bold.
 */
#include "shared/hats/hat_tip_text.h"

#include "core/l10n/translations.h"
#include "core/utils/number_text.h"
#include "shared/hats/hat_catalog.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace belmiq {

namespace {

const QString kTipMarkerPrefix = QStringLiteral("[tiphat");

// Strict URI-component decoding: a malformed escape or bytes that are not UTF-8 give none.
std::optional<QString> decodeTipName(const QString& field) {
    const QByteArray encoded = field.toUtf8();
    QByteArray bytes;
    // Works on UTF-8 bytes, as one character may span several escapes: "%C3%A9" yields two bytes
    // that decode together to one letter. Unescaped characters pass through as they are.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            bytes.append(encoded[i]);
            continue;
        }
        // Both digits must exist, so a name ending in "%4" is refused here before the reads below
        // go past the end.
        if (i + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexDigitValue(encoded[i + 1]);
        const int low = hexDigitValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// One line of bounded length: line breaks and control characters become spaces and format
// characters (bidirectional overrides included) go, so the name cannot pass for more than a name.
std::optional<QString> showableTipName(const QString& name) {
    QString kept;
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Format)
            continue;
        const bool breaks = category == QChar::Other_Control || category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph;
        kept.append(breaks ? QChar(QLatin1Char(' ')) : c);
    }
    // Trims the ends and collapses runs of whitespace, so two line breaks between words end up as
    // one space.
    kept = kept.simplified();
    if (kept.size() > kHatTipNameMaxLength) {
        qsizetype cut = kHatTipNameMaxLength;
        // A cut after a high surrogate would split a character in two, so it moves back by one
        // unit. The ellipsis is added on top: 70 plain letters become 64 and the ellipsis.
        if (kept[cut - 1].isHighSurrogate())
            --cut;
        kept = kept.left(cut) + QChar(0x2026);
    }
    return kept.isEmpty() ? std::nullopt : std::optional<QString>(kept);
}

} // namespace

QString HatTipMarker::encode() const {
    QString text = QStringLiteral("[tiphat:") + hatId.value_or(QStringLiteral("-")) + QLatin1Char(':') +
                   targetUserId.value_or(QStringLiteral("-"));
    const QString name = targetName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        text += QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(name, "!*'()"));
    // Encoding turns ":" and "]" in the name into escapes, so they cannot be taken for the
    // marker's own. Hat "fedora" with no target id and the name "A:B" gives
    // "[tiphat:fedora:-:A%3AB]".
    return text + QLatin1Char(']');
}

std::optional<HatTipMarker> HatTipMarker::parse(const QString& content) {
    if (!content.startsWith(kTipMarkerPrefix) || !content.endsWith(QLatin1Char(']')))
        return std::nullopt;
    const QStringList parts = content.mid(1, content.size() - 2).split(QLatin1Char(':'));
    // A field that is absent, empty or "-" reads as none. Index 0 is the marker word, so the data
    // starts at 1.
    const auto field = [&parts](qsizetype i) -> std::optional<QString> {
        if (i >= parts.size() || parts[i].isEmpty() || parts[i] == QStringLiteral("-"))
            return std::nullopt;
        return parts[i];
    };
    HatTipMarker marker{field(1), field(2), std::nullopt};
    // A name that fails to decode or has nothing to show is dropped alone; the marker still
    // counts. The ids are returned as written, without a catalogue lookup.
    if (const auto name = field(3)) {
        if (const auto decoded = decodeTipName(*name))
            marker.targetName = showableTipName(*decoded);
    }
    return marker;
}

QList<HatTipSpan> hatTipLineSpans(const Hat* hat, const QString& senderName,
                                  const std::optional<QString>& targetName) {
    const QString key = hat ? (targetName ? QStringLiteral("hat_tip_line_to") : QStringLiteral("hat_tip_line"))
                            : (targetName ? QStringLiteral("hat_tip_line_any_to") : QStringLiteral("hat_tip_line_any"));
    const QString templateText = l10n::tr(key);
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QList<HatTipSpan> spans;
    const auto addPlain = [&spans](QStringView text) {
        if (!text.isEmpty())
            spans.append({text.toString(), false});
    };
    qsizetype last = 0;
    // Goes through the template once and never rescans inserted values, so a sender called "{hat}"
    // is shown literally. "{sender} tips {target}" gives three spans: a bold name, plain text and
    // a bold name.
    for (auto it = placeholder.globalMatch(templateText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        addPlain(QStringView(templateText).mid(last, match.capturedStart() - last));
        last = match.capturedEnd();
        const QString name = match.captured(1);
        std::optional<QString> value;
        if (name == QStringLiteral("sender"))
            value = senderName;
        else if (name == QStringLiteral("target"))
            value = targetName;
        else if (name == QStringLiteral("hat") && hat)
            value = hatDisplayName(*hat);
        const bool bold = name == QStringLiteral("sender") || name == QStringLiteral("target");
        // A placeholder without a value keeps its braces and stays visible in the text.
        spans.append({value.value_or(match.captured(0)), bold});
    }
    addPlain(QStringView(templateText).mid(last));
    return spans;
}

QString hatTipButtonLabel(const Hat* hat, bool tipped) {
    if (!hat)
        return l10n::tr(tipped ? QStringLiteral("hat_tipped_button_any") : QStringLiteral("hat_tip_button_any"));
    return l10n::trArgs(tipped ? QStringLiteral("hat_tipped_button") : QStringLiteral("hat_tip_button"),
                        {{QStringLiteral("hat"), hatDisplayName(*hat)}});
}

} // namespace belmiq

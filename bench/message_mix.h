/*
 * Turns a seed into repeatable chat texts: a caller asks for the kind at an index, then passes
 * that kind to message(), which dispatches to one private builder per kind. The builders assemble
 * their text from small constant tables, choosing entries and lengths with a single random
 * generator. Choosing a kind depends on the index alone, while building a text advances the
 * generator, so a text depends on the seed and on all texts built before it. The member names are
 * drawn first, at construction, and mention texts pick from them.
 */
#pragma once

// A generated mix of chat message texts that looks like a busy community channel, shared by the
// suites that parse, lay out and paint messages.

#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <functional>

namespace belmiq::bench {

// The first four come from kindOf; emojiOnly is handed out by channelKindOf alone.
enum class Kind { plain, markup, code, mentions, emojiOnly };

class MessageMix {
public:
    // Uses up the first 800 draws, so changing the number of members changes every text that
    // follows. Ten first and eight last names allow only 80 combinations, so the 400 entries
    // contain duplicates, and each name has a space in it.
    explicit MessageMix(quint32 seed)
        : random_(seed) {
        for (int i = 0; i < 400; ++i)
            members_ << QStringLiteral("%1 %2").arg(pick(kFirstNames), pick(kLastNames)).toLower();
    }

    const QStringList& members() const { return members_; }

    // The number of draws varies with the kind and the lengths chosen, so two instances with one
    // seed stay in step only while they are asked for the same kinds in the same order.
    QString message(Kind kind) {
        switch (kind) {
        case Kind::plain:
            return sentence(3, 30);
        case Kind::markup:
            return markupMessage();
        case Kind::code:
            return codeMessage();
        case Kind::mentions:
            return mentionMessage();
        case Kind::emojiOnly:
            return emojiOnlyMessage();
        }
        // Reached only by a value outside the enumerators. A new kind needs its own case above, or
        // it yields an empty text.
        return {};
    }

    // 60% plain, 20% markup, 5% code blocks, 15% mentions and emoji.
    Kind kindOf(int index) const {
        // Slots 0 to 11 are plain, 12 to 15 markup, 16 code and 17 to 19 mentions. Index 36 falls
        // in slot 16 and is a code block.
        const int slot = index % 20;
        if (slot < 12)
            return Kind::plain;
        if (slot < 16)
            return Kind::markup;
        if (slot < 17)
            return Kind::code;
        return Kind::mentions;
    }

    // A channel's list: 50% plain, 20% markup and links, 5% code blocks, 15% mentions, 10% emoji only.
    Kind channelKindOf(int index) const {
        // Each of the 20 slots stands for 5%, so shares change by swapping entries. Kinds come in
        // runs: ten plain messages, four markup, one code block at slot 14 (index 14, 34, 54),
        // three mentions, two emoji only.
        static constexpr std::array kSlots{Kind::plain,    Kind::plain,    Kind::plain,    Kind::plain,
                                           Kind::plain,    Kind::plain,    Kind::plain,    Kind::plain,
                                           Kind::plain,    Kind::plain,    Kind::markup,   Kind::markup,
                                           Kind::markup,   Kind::markup,   Kind::code,     Kind::mentions,
                                           Kind::mentions, Kind::mentions, Kind::emojiOnly, Kind::emojiOnly};
        return kSlots[index % kSlots.size()];
    }

private:
    static constexpr std::array kWords{
        "the",   "server", "is",        "up",     "again", "who",  "wants", "to",    "play", "tonight",
        "I",     "think",  "we",        "should", "try",   "that", "new",   "map",   "lol",  "thanks",
        "for",   "help",   "yesterday", "patch",  "notes", "look", "great", "ok",    "see",  "you",
        "later", "anyone", "online",    "raid",   "at",    "nine", "bring", "snacks"};
    static constexpr std::array kFirstNames{"alex", "sam", "kim", "jo",  "lee",
                                            "max",  "ana", "tom", "eva", "noah"};
    static constexpr std::array kLastNames{"smith", "berg", "novak",  "silva",
                                           "kaya",  "ito",  "moreau", "lund"};
    // One visible symbol takes from 2 to 8 UTF-16 units: the family is three emoji of two units
    // held together by two joiners, and others carry a skin tone or a variation selector.
    static constexpr std::array kEmoji{"\U0001F600",
                                       "\U0001F44D\U0001F3FD",
                                       "\u2764\uFE0F",
                                       "\U0001F389",
                                       "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                       "\U0001F602"};
    // Keep triple backticks out of these lines: one would close the fence of codeMessage early and
    // break the markup parser suite, which cuts the code out between the first and last fence.
    static constexpr std::array kCodeLines{
        "fn main() {",
        "    let mut total: i64 = 0;",
        "    for x in 0..10 { total += x * 2; } // sum",
        "    println!(\"total = {}\", total);",
        "}",
        "def handler(event, context):",
        "    return {'status': 200, 'body': \"ok\"}  # reply",
        "const user = await api.get(`/users/${id}`);",
        "/* retry with backoff */ if (retries > 3) throw new Error('gave up');",
        "int value = 0x1F + 3.14;"};

    // Costs exactly one draw. The list must not be empty, and its entries are read as UTF-8, which
    // the emoji need.
    template <typename List> QString pick(const List& list) {
        return QString::fromUtf8(list[random_.bounded(int(list.size()))]);
    }

    // Both ends are included; the + 1 is there because bounded() excludes its upper limit.
    // between(1, 3) gives 1, 2 or 3.
    int between(int low, int high) { return random_.bounded(low, high + 1); }

    QString sentence(int minWords, int maxWords) {
        QStringList words;
        const int count = between(minWords, maxWords);
        for (int i = 0; i < count; ++i)
            words << pick(kWords);
        return words.join(u' ');
    }

    QString markupMessage() {
        // The table is static and thus shared by all instances, so the pieces take the mix as a
        // parameter; a captured this would tie them to the instance that first got here.
        static const std::array<std::function<QString(MessageMix&)>, 10> kPieces{
            [](MessageMix& m) { return QStringLiteral("**%1**").arg(m.sentence(1, 3)); },
            [](MessageMix& m) { return QStringLiteral("*%1*").arg(m.sentence(1, 3)); },
            [](MessageMix& m) { return QStringLiteral("__%1__").arg(m.sentence(1, 2)); },
            [](MessageMix& m) { return QStringLiteral("~~%1~~").arg(m.sentence(1, 2)); },
            [](MessageMix& m) { return QStringLiteral("||%1||").arg(m.sentence(1, 4)); },
            [](MessageMix& m) { return QStringLiteral("`%1`").arg(m.sentence(1, 2)); },
            [](MessageMix&) { return QStringLiteral("https://example.com/docs/page_(1)?q=2."); },
            [](MessageMix& m) {
                return QStringLiteral("[%1](https://example.com/a/b)").arg(m.sentence(1, 3));
            },
            [](MessageMix&) { return QStringLiteral("::roll:2d6+1:[3,4]:8::"); },
            [](MessageMix& m) { return m.sentence(2, 8); },
        };
        static const std::array<QString, 4> kLinePrefixes{QString(), QStringLiteral("# "),
                                                          QStringLiteral("> "), QStringLiteral("- ")};
        QStringList lines;
        const int lineCount = between(1, 4);
        for (int l = 0; l < lineCount; ++l) {
            QStringList parts;
            const int pieces = between(2, 6);
            for (int p = 0; p < pieces; ++p)
                parts << kPieces[random_.bounded(int(kPieces.size()))](*this);
            // The prefix is drawn after the pieces of its line and applies to the whole line. With
            // 1 to 4 lines of 2 to 6 pieces, a message has between 2 and 24 pieces.
            lines << kLinePrefixes[random_.bounded(int(kLinePrefixes.size()))] + parts.join(u' ');
        }
        return lines.join(u'\n');
    }

    // A sentence before and after the block makes the parser handle plain text around it. With the
    // two fences the message has 44 to 204 lines.
    QString codeMessage() {
        QStringList lines{sentence(2, 6) + QStringLiteral(":"), QStringLiteral("```rust")};
        const int count = between(40, 200);
        for (int i = 0; i < count; ++i)
            lines << pick(kCodeLines);
        lines << QStringLiteral("```") << sentence(1, 5);
        return lines.join(u'\n');
    }

    QString mentionMessage() {
        QStringList parts;
        const int count = between(3, 12);
        for (int i = 0; i < count; ++i) {
            switch (random_.bounded(5)) {
            case 0:
                parts << u'@' + members_[random_.bounded(int(members_.size()))];
                break;
            case 1:
                parts << QStringLiteral("@everyone");
                break;
            case 2:
                // The part's position keeps names distinct within a message, such as blob_2 for
                // the third part. The base keeps the id at eight hex digits: the largest draw,
                // 999999, gives 100f423f.
                parts << QStringLiteral("<:blob_%1:%2>")
                             .arg(i)
                             .arg(0x10000000u + random_.bounded(1000000), 0, 16);
                break;
            case 3:
                parts << pick(kEmoji);
                break;
            default:
                parts << sentence(1, 4);
            }
        }
        return parts.join(u' ');
    }

    // The emoji follow each other without spaces, so the longest text, three families, is 24
    // UTF-16 units.
    QString emojiOnlyMessage() {
        QString text;
        const int count = between(1, 3);
        for (int i = 0; i < count; ++i)
            text += pick(kEmoji);
        return text;
    }

    QRandomGenerator random_;
    QStringList members_;
};

} // namespace belmiq::bench

#include "core/utils/json.h"
#include "core/utils/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace belmiq {

namespace {

// An overflowing number is rewritten in place to "0e000…" (or "-0e000…") of the same length
// before a second parse; the builder reads that spelling back as an infinity.
bool isOverflowMarker(const std::string& token) {
    std::size_t i = token.starts_with('-') ? 1 : 0;
    if (token.compare(i, 2, "0e") != 0 || token.size() < i + 5)
        return false;
    return token.find_first_not_of('0', i + 2) == std::string::npos;
}

// Builds the document from the parser's events. Unlike the library's own builder it keeps
// inserting into large objects linear (a key index once an object is big), and it refuses to
// nest deeper than kMaxJsonDepth, since copying or writing out a deep document recurses. With a
// list cut it keeps the last elements of that list in a ring while reading.
class BoundedDomBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    BoundedDomBuilder(Json& root, const JsonListCut* cut)
        : _root(root)
        , _cut(cut) {}

    bool null() { return place(nullptr) != nullptr; }
    bool boolean(bool value) { return place(value) != nullptr; }
    bool number_integer(number_integer_t value) { return place(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return place(value) != nullptr; }
    bool number_float(number_float_t value, const string_t& token) {
        if (value == 0 && isOverflowMarker(token))
            value = token.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity();
        return place(value) != nullptr;
    }
    bool string(string_t& value) { return place(std::move(value)) != nullptr; }
    bool binary(binary_t& value) { return place(Json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        _cutOpensNext = _cut && _levels.size() == 1 && name == _cut->key;
        _levels.back().slot = &slotFor(_levels.back(), std::move(name));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        _errorId = error.id;
        _error = error.what();
        return false;
    }

    bool tooDeep() const { return _tooDeep; }
    int errorId() const { return _errorId; }
    const std::string& error() const { return _error; }

private:
    struct Level {
        Json* container;
        Json* slot = nullptr; // the member whose key came last, in an object
        std::unordered_map<std::string, std::size_t> keyIndex; // only for big objects
        std::size_t keepLast = 0; // a cut list: at most this many elements, the oldest overwritten
        std::size_t oldest = 0;   // in a full cut list, the element the next one replaces
    };

    // Up to this many members a linear search is cheaper than an index.
    static constexpr std::size_t kIndexedFrom = 32;

    Json* place(Json&& value) {
        if (_levels.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Level& level = _levels.back();
        if (level.container->is_array()) {
            auto& elements = level.container->get_ref<Json::array_t&>();
            if (level.keepLast > 0 && elements.size() == level.keepLast) {
                Json& replaced = elements[level.oldest];
                level.oldest = (level.oldest + 1) % level.keepLast;
                replaced = std::move(value);
                return &replaced;
            }
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *level.slot = std::move(value);
        return level.slot;
    }

    bool open(Json&& container) {
        if (_levels.size() >= std::size_t(kMaxJsonDepth)) {
            _tooDeep = true;
            return false;
        }
        const bool cutList = _cutOpensNext && container.is_array();
        _cutOpensNext = false;
        Json* placed = place(std::move(container));
        _levels.push_back(Level{placed, nullptr, {}, cutList ? _cut->keepLast : 0, 0});
        return true;
    }

    bool close() {
        Level& level = _levels.back();
        if (level.oldest > 0) { // back into reading order
            auto& elements = level.container->get_ref<Json::array_t&>();
            std::rotate(elements.begin(), elements.begin() + std::ptrdiff_t(level.oldest), elements.end());
        }
        _levels.pop_back();
        return true;
    }

    // A repeated key keeps its first position and takes the last value, as browsers read it.
    static Json& slotFor(Level& level, std::string&& name) {
        // The members as the vector they are, for indexed access and appending without a search.
        auto& members = static_cast<Json::object_t::Container&>(level.container->get_ref<Json::object_t&>());
        if (level.keyIndex.empty() && members.size() < kIndexedFrom) {
            for (auto& member : members)
                if (member.first == name)
                    return member.second;
        } else {
            if (level.keyIndex.empty())
                for (std::size_t i = 0; i < members.size(); ++i)
                    level.keyIndex.emplace(members[i].first, i);
            const auto [it, inserted] = level.keyIndex.emplace(name, members.size());
            if (!inserted)
                return members[it->second].second;
        }
        members.emplace_back(std::move(name), nullptr);
        return members.back().second;
    }

    Json& _root;
    const JsonListCut* _cut;
    bool _cutOpensNext = false; // the value after the cut list's key is about to open
    std::vector<Level> _levels;
    bool _tooDeep = false;
    int _errorId = 0;
    std::string _error;
};

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
int escapedUnit(const QByteArray& text, qsizetype at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumberChar(char c) {
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Whether a number token's magnitude is beyond a double. Its decimal exponent (the written one
// plus where the first significant digit stands) decides; from_chars settles the edge case.
bool overflowsDouble(std::string_view token) {
    std::size_t i = token.starts_with('-') ? 1 : 0;
    bool significant = false;
    qint64 integerDigits = 0; // from the first significant one
    qint64 fractionZeros = 0; // before the first significant digit
    for (; i < token.size() && isDigit(token[i]); ++i) {
        significant = significant || token[i] != '0';
        if (significant)
            ++integerDigits;
    }
    if (i < token.size() && token[i] == '.')
        for (++i; i < token.size() && isDigit(token[i]); ++i) {
            if (!significant && token[i] == '0')
                ++fractionZeros;
            significant = significant || token[i] != '0';
        }
    if (!significant)
        return false;
    qint64 exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        const bool negative = i < token.size() && token[i] == '-';
        if (i < token.size() && (token[i] == '-' || token[i] == '+'))
            ++i;
        for (; i < token.size() && isDigit(token[i]); ++i)
            exponent = std::min<qint64>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    const qint64 decimalExponent = exponent + (integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1));
    if (decimalExponent != 308)
        return decimalExponent > 308;
    double value = 0;
    return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
}

// What the web decoders the servers are tested with accept and the strict parser does not: a
// lone surrogate escape reads as U+FFFD, a number beyond a double as an infinity (a bad value of
// that member only). Rewrites are in place and keep every length.
QByteArray repairedForWebDecoders(QByteArray text) {
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '"') {
                inString = false;
            } else if (c == '\\') {
                const int unit = escapedUnit(text, i);
                if (unit < 0) {
                    ++i; // a two-character escape
                    continue;
                }
                const bool high = unit >= 0xD800 && unit <= 0xDBFF;
                const int next = high ? escapedUnit(text, i + 6) : -1;
                if (high && next >= 0xDC00 && next <= 0xDFFF) {
                    i += 11;
                    continue;
                }
                if (high || (unit >= 0xDC00 && unit <= 0xDFFF))
                    text.replace(i, 6, "\\uFFFD");
                i += 5;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '-' || isDigit(c)) {
            qsizetype end = i;
            while (end < text.size() && isNumberChar(text[end]))
                ++end;
            const std::string_view token(text.constData() + i, std::size_t(end - i));
            if (overflowsDouble(token)) {
                const qsizetype start = i + (c == '-' ? 1 : 0);
                text[start] = '0';
                text[start + 1] = 'e';
                for (qsizetype k = start + 2; k < end; ++k)
                    text[k] = '0';
            }
            i = end - 1;
        }
    }
    return text;
}

struct ParseOutcome {
    bool parsed = false;
    bool tooDeep = false;
    int errorId = 0;
    std::string error;

    bool worthRepairing() const {
        constexpr int kNumberOverflow = 406;
        constexpr int kSyntaxError = 101;
        return errorId == kNumberOverflow ||
               (errorId == kSyntaxError && error.find("surrogate") != std::string::npos);
    }
};

ParseOutcome parseInto(const QByteArray& bytes, Json& root, const JsonListCut* cut) {
    BoundedDomBuilder builder(root, cut);
    if (Json::sax_parse(bytes.begin(), bytes.end(), &builder))
        return {true, false, 0, {}};
    return {false, builder.tooDeep(), builder.errorId(), builder.error()};
}

Json parseWithCut(const QByteArray& bytes, const JsonListCut* cut) {
    if (bytes.size() > kMaxJsonBytes)
        throw JsonFormatError("JSON text larger than " + std::to_string(kMaxJsonBytes) + " bytes");
    Json root;
    ParseOutcome outcome = parseInto(bytes, root, cut);
    if (!outcome.parsed && outcome.worthRepairing()) {
        root = Json();
        outcome = parseInto(repairedForWebDecoders(bytes), root, cut);
    }
    if (outcome.parsed)
        return root;
    if (outcome.tooDeep)
        throw JsonFormatError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    throw JsonFormatError(outcome.error);
}

} // namespace

Json parseJson(const QByteArray& bytes) {
    return parseWithCut(bytes, nullptr);
}

Json parseJson(const QByteArray& bytes, const JsonListCut& cut) {
    return parseWithCut(bytes, &cut);
}

} // namespace belmiq

#include "shared/widgets/text/run_shaper.h"

#include "shared/widgets/text/glyph_in_layout.h"

#include <QRawFont>
#include <QVarLengthArray>
#include <array>
#include <cmath>
#include <hb-ot.h>
#include <hb.h>
#include <memory>
#include <optional>

namespace belmiq {

namespace {

// A HarfBuzz font for a raw font: its tables, its size, and the advances the raw font gives (hinted
// as the text layout's are), with a variation selector ignored as the text layout ignores it.
class HarfBuzzFont {
public:
    explicit HarfBuzzFont(const QRawFont& raw)
        : _raw(raw) {
        hb_face_t* face = hb_face_create_for_tables(&HarfBuzzFont::table, &_raw, nullptr);
        hb_font_t* parent = hb_font_create(face);
        hb_face_destroy(face);
        _font = hb_font_create_sub_font(parent);
        hb_font_destroy(parent);
        hb_font_set_funcs(_font, funcs(), &_raw, nullptr);
        // In 26.6 fixed point, y downwards, as the text layout sets its own.
        const double pixels = _raw.pixelSize();
        const int scale = int(std::lround(pixels * 64));
        hb_font_set_scale(_font, scale, -scale);
        hb_font_set_ppem(_font, unsigned(pixels), unsigned(pixels));
    }
    HarfBuzzFont(const HarfBuzzFont&) = delete;
    HarfBuzzFont& operator=(const HarfBuzzFont&) = delete;
    ~HarfBuzzFont() { hb_font_destroy(_font); }

    hb_font_t* font() const { return _font; }

    // Whether no lookup of the font takes its space in or reaches over it (learned once).
    bool spaceStandsApart() {
        if (!_spaceStandsApart) {
            hb_codepoint_t space = 0;
            _spaceStandsApart = hb_font_get_nominal_glyph(_font, ' ', &space) &&
                                !glyphTakesPartInLayout(hb_font_get_face(_font), space);
        }
        return *_spaceStandsApart;
    }

private:
    static hb_blob_t* table(hb_face_t*, hb_tag_t tag, void* raw) {
        if (tag == HB_TAG_NONE)
            return nullptr;
        std::array<char, 5> name{};
        hb_tag_to_string(tag, name.data());
        auto* bytes = new QByteArray(static_cast<const QRawFont*>(raw)->fontTable(name.data()));
        if (bytes->isEmpty()) {
            delete bytes;
            return nullptr;
        }
        return hb_blob_create(bytes->constData(), unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
                              [](void* data) { delete static_cast<QByteArray*>(data); });
    }

    static void advances(hb_font_t*, void* raw, unsigned count, const hb_codepoint_t* glyphs,
                         unsigned glyphStride, hb_position_t* advances, unsigned advanceStride, void*) {
        QVarLengthArray<quint32, 64> indexes(count);
        for (unsigned i = 0; i < count; ++i)
            indexes[i] = *reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(glyphs) +
                                                                  i * glyphStride);
        QVarLengthArray<QPointF, 64> pixels(count);
        static_cast<const QRawFont*>(raw)->advancesForGlyphIndexes(indexes.data(), pixels.data(), int(count),
                                                                   QRawFont::SeparateAdvances);
        for (unsigned i = 0; i < count; ++i)
            *reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(advances) + i * advanceStride) =
                hb_position_t(std::lround(pixels[i].x() * 64));
    }

    static hb_bool_t variationGlyph(hb_font_t* font, void*, hb_codepoint_t unicode, hb_codepoint_t,
                                    hb_codepoint_t* glyph, void*) {
        return hb_font_get_nominal_glyph(hb_font_get_parent(font), unicode, glyph);
    }

    static hb_font_funcs_t* funcs() {
        static hb_font_funcs_t* const made = [] {
            hb_font_funcs_t* funcs = hb_font_funcs_create();
            hb_font_funcs_set_glyph_h_advances_func(funcs, &HarfBuzzFont::advances, nullptr, nullptr);
            hb_font_funcs_set_variation_glyph_func(funcs, &HarfBuzzFont::variationGlyph, nullptr, nullptr);
            hb_font_funcs_make_immutable(funcs);
            return funcs;
        }();
        return made;
    }

    QRawFont _raw;
    hb_font_t* _font = nullptr;
    std::optional<bool> _spaceStandsApart;
};

// The HarfBuzz fonts of the process, one for each font the chooser met.
HarfBuzzFont& harfBuzzFontFor(FontId id) {
    // Never freed, as the chooser's raw fonts are not.
    static auto& fonts = *new std::vector<std::unique_ptr<HarfBuzzFont>>;
    if (std::size_t(id) >= fonts.size())
        fonts.resize(std::size_t(id) + 1);
    std::unique_ptr<HarfBuzzFont>& font = fonts[std::size_t(id)];
    if (!font)
        font = std::make_unique<HarfBuzzFont>(FontChooser::instance().font(id));
    return *font;
}

// HarfBuzz's script for each of Qt's, from the first character of each script. The characters
// are walked only as far as the scripts asked for so far need: the whole walk took a third of a
// millisecond of a process's first message, which mostly needs Latin, met at 'A'.
hb_script_t harfBuzzScriptOf(QChar::Script script) {
    if (script == QChar::Script_Common)
        return HB_SCRIPT_COMMON;
    if (script == QChar::Script_Inherited)
        return HB_SCRIPT_INHERITED;
    static std::vector<hb_script_t> scripts(QChar::ScriptCount, HB_SCRIPT_INVALID);
    static char32_t walked = 0;
    if (std::size_t(script) >= scripts.size())
        return HB_SCRIPT_UNKNOWN;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (; scripts[std::size_t(script)] == HB_SCRIPT_INVALID && walked < 0x20000; ++walked) {
        hb_script_t& own = scripts[std::size_t(QChar::script(walked))];
        if (own == HB_SCRIPT_INVALID)
            own = hb_unicode_script(unicode, walked);
    }
    const hb_script_t found = scripts[std::size_t(script)];
    return found == HB_SCRIPT_INVALID ? HB_SCRIPT_UNKNOWN : found;
}

// Scripts whose shaping beyond the font's lookups (Arabic joining, Indic syllables, Hangul jamo,
// mark composition) never reaches over a space, which joins nothing and belongs to no syllable.
// Scripts written without spaces between words gain nothing from the split and stay out.
bool spaceEndsEveryContextualForm(QChar::Script script) {
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Hebrew:
    case QChar::Script_Arabic:
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

// Whether a word may start with `c`: HarfBuzz makes a cluster of its own of it, where a mark, a
// joiner or another format character, or an emoji modifier would join the space's.
bool startsWord(char32_t c) {
    if (c >= 0x1F3FB && c <= 0x1F3FF)
        return false;
    switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

// Where the words of `text` start: at 0, and after each stretch of spaces where a word may start.
std::vector<int> wordStarts(QStringView text) {
    std::vector<int> starts{0};
    for (int at = 1; at < text.size(); ++at) {
        if (text[at - 1] != u' ' || text[at] == u' ')
            continue;
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        if (startsWord(c))
            starts.push_back(at);
    }
    return starts;
}

} // namespace

RunShaper& RunShaper::instance() {
    static RunShaper shaper;
    return shaper;
}

bool RunShaper::splitsAtWords(FontId font, QChar::Script script) const {
    return _splitting == Splitting::atWords && spaceEndsEveryContextualForm(script) &&
           harfBuzzFontFor(font).spaceStandsApart();
}

std::shared_ptr<const ShapedRun> RunShaper::shape(FontId font, QChar::Script script, bool rightToLeft,
                                                  QStringView text) {
    if (auto known = _cache.find({font, script, rightToLeft, text}))
        return known;
    const std::vector<int> starts = splitsAtWords(font, script) ? wordStarts(text) : std::vector<int>{0};
    std::shared_ptr<const ShapedRun> run = starts.size() > 1
                                               ? joinedWords(font, script, rightToLeft, text, starts)
                                               : shapedByHarfBuzz(font, script, rightToLeft, text);
    _cache.insert({font, script, rightToLeft, text.toString()}, run);
    return run;
}

std::shared_ptr<ShapedRun> RunShaper::joinedWords(FontId font, QChar::Script script, bool rightToLeft,
                                                  QStringView text, const std::vector<int>& wordStarts) {
    auto run = std::make_shared<ShapedRun>();
    for (std::size_t i = 0; i < wordStarts.size(); ++i) {
        const int start = wordStarts[i];
        const int end = i + 1 < wordStarts.size() ? wordStarts[i + 1] : int(text.size());
        const std::shared_ptr<const ShapedRun> word =
            shape(font, script, rightToLeft, text.sliced(start, end - start));
        run->glyphs.insert(run->glyphs.end(), word->glyphs.begin(), word->glyphs.end());
        run->advances.insert(run->advances.end(), word->advances.begin(), word->advances.end());
        run->offsets.insert(run->offsets.end(), word->offsets.begin(), word->offsets.end());
        for (const quint32 cluster : word->clusters)
            run->clusters.push_back(cluster + quint32(start));
    }
    // Added in the order the whole run's shaping adds them, so that the width is the same to the bit.
    for (const double advance : run->advances)
        run->width += advance;
    return run;
}

std::shared_ptr<ShapedRun> RunShaper::shapedByHarfBuzz(FontId font, QChar::Script script, bool rightToLeft,
                                                       QStringView text) {
    ++_harfBuzzShapings;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
    properties.direction = rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    properties.script = harfBuzzScriptOf(script);
    properties.language = hb_language_get_default();
    hb_buffer_set_segment_properties(buffer, &properties);
    const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(harfBuzzFontFor(font).font(), buffer, &kerning, 1);
    if (rightToLeft)
        hb_buffer_reverse(buffer);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    auto run = std::make_shared<ShapedRun>();
    run->glyphs.reserve(count);
    run->advances.reserve(count);
    run->offsets.reserve(count);
    run->clusters.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        run->glyphs.push_back(infos[i].codepoint);
        run->advances.push_back(positions[i].x_advance / 64.0);
        run->offsets.emplace_back(positions[i].x_offset / 64.0, positions[i].y_offset / 64.0);
        run->clusters.push_back(infos[i].cluster);
        run->width += run->advances.back();
    }
    hb_buffer_destroy(buffer);
    return run;
}

} // namespace belmiq

#include "shared/widgets/text/run_shaper.h"

#include <QRawFont>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <hb-ot.h>
#include <hb.h>
#include <memory>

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
        // In 26.6 fixed point, y downwards, as the text layout sets its own; a raw font that holds
        // no font answers a size of -1, which HarfBuzz is not given.
        const double pixels = std::max(0.0, _raw.pixelSize());
        const int scale = int(std::lround(pixels * 64));
        hb_font_set_scale(_font, scale, -scale);
        hb_font_set_ppem(_font, unsigned(pixels), unsigned(pixels));
    }
    HarfBuzzFont(const HarfBuzzFont&) = delete;
    HarfBuzzFont& operator=(const HarfBuzzFont&) = delete;
    ~HarfBuzzFont() { hb_font_destroy(_font); }

    hb_font_t* font() const { return _font; }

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
};

// The HarfBuzz fonts of the process, one for each font the chooser met.
hb_font_t* harfBuzzFontFor(FontId id) {
    // Never freed, as the chooser's raw fonts are not.
    static auto& fonts = *new std::vector<std::unique_ptr<HarfBuzzFont>>;
    if (std::size_t(id) >= fonts.size())
        fonts.resize(std::size_t(id) + 1);
    std::unique_ptr<HarfBuzzFont>& font = fonts[std::size_t(id)];
    if (!font)
        font = std::make_unique<HarfBuzzFont>(FontChooser::instance().font(id));
    return font->font();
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

} // namespace

RunShaper& RunShaper::instance() {
    static RunShaper shaper;
    return shaper;
}

std::shared_ptr<const ShapedRun> RunShaper::shape(FontId font, QChar::Script script, bool rightToLeft,
                                                  QStringView text) {
    if (auto known = _cache.find({font, script, rightToLeft, text}))
        return known;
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
    hb_shape(harfBuzzFontFor(font), buffer, &kerning, 1);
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
    _cache.insert({font, script, rightToLeft, text.toString()}, run);
    return run;
}

} // namespace belmiq

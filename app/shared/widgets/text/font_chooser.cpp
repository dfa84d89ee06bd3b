#include "shared/widgets/text/font_chooser.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace belmiq {

namespace {

bool isJoinControl(char32_t c) {
    return c == 0x200C || c == 0x200D;
}

} // namespace

ScriptFonts::ScriptFonts(FontChooser& chooser, QFont font, char32_t witness)
    : _chooser(chooser)
    , _font(std::move(font))
    , _witness(witness)
    , _script(FontChooser::fontScript(witness ? QChar::script(witness) : QChar::Script_Common))
    , _own(chooser.idOf(QRawFont::fromFont(_font))) {
    _ascii.fill(-1);
}

FontId ScriptFonts::fontOf(char32_t c, FontId previous) {
    if (isJoinControl(c) && previous >= 0 && previous != _own && _chooser.font(previous).supportsCharacter(c))
        return previous;
    if (c < _ascii.size()) {
        FontId& known = _ascii[c];
        if (known < 0)
            known = learn(c);
        return known;
    }
    const auto known = _learned.constFind(c);
    if (known != _learned.cend())
        return *known;
    const FontId id = learn(c);
    _learned.insert(c, id);
    return id;
}

FontId ScriptFonts::learn(char32_t c) {
    // The layout draws a common or Latin character of a common run with the font's first family
    // whenever that family has it: it looks into the fallbacks only for a character the first
    // family lacks. So no layout is needed (nor are the fallbacks looked up) for such a character.
    const bool common = FontChooser::fontScript(QChar::script(c)) == QChar::Script_Common;
    if (_script == QChar::Script_Common && common && _chooser.font(_own).supportsCharacter(c))
        return _own;
    // A character of another script sits after one of this script (and a space, which ends any
    // joiner rule), so the layout gives it this script's fallbacks, as in the run it comes from.
    QString text;
    if (_witness && FontChooser::fontScript(QChar::script(c)) != _script) {
        text += QString::fromUcs4(&_witness, 1);
        text += u' ';
    }
    const int at = int(text.size());
    text += QString::fromUcs4(&c, 1);
    QTextLayout layout(text, _font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(at, int(text.size()) - at);
    return runs.isEmpty() ? _own : _chooser.idOf(runs.first().rawFont());
}

FontChooser& FontChooser::instance() {
    // Never freed, as the app's fonts are not: raw fonts outliving the application would free
    // their engines after the font database.
    static FontChooser* const chooser = new FontChooser;
    return *chooser;
}

ScriptFonts& FontChooser::fontsFor(const QFont& font, QChar::Script script, char32_t witness) {
    const QChar::Script own = fontScript(script);
    std::shared_ptr<ScriptFonts>& fonts = _byFontAndScript[{font, int(own)}];
    if (!fonts)
        fonts = std::make_shared<ScriptFonts>(*this, font, own == QChar::Script_Common ? 0 : witness);
    return *fonts;
}

FontId FontChooser::idOf(const QRawFont& font) {
    const auto known = _ids.constFind(font);
    if (known != _ids.cend())
        return *known;
    _fonts.push_back(font);
    const FontId id = FontId(_fonts.size()) - 1;
    _ids.insert(font, id);
    return id;
}

} // namespace belmiq

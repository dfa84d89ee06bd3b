#include "shared/widgets/text/font_chooser.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>

namespace belmiq {

namespace {

bool isJoinControl(char32_t c) {
    return c == 0x200C || c == 0x200D;
}

} // namespace

ScriptFonts::ScriptFonts(QFont font, char32_t witness)
    : _font(std::move(font))
    , _witness(witness)
    , _script(FontChooser::fontScript(witness ? QChar::script(witness) : QChar::Script_Common))
    , _fonts{QRawFont::fromFont(_font)} {
    _ascii.fill(-1);
}

int ScriptFonts::fontOf(char32_t c, int previous) {
    if (isJoinControl(c) && previous > 0 && font(previous).supportsCharacter(c))
        return previous;
    if (c < _ascii.size()) {
        qint16& known = _ascii[c];
        if (known < 0)
            known = qint16(learn(c));
        return known;
    }
    const auto known = _learned.constFind(c);
    if (known != _learned.cend())
        return *known;
    const int index = learn(c);
    _learned.insert(c, index);
    return index;
}

int ScriptFonts::learn(char32_t c) {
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
    return runs.isEmpty() ? 0 : indexOf(runs.first().rawFont());
}

int ScriptFonts::indexOf(const QRawFont& font) {
    const auto known = std::find(_fonts.begin(), _fonts.end(), font);
    if (known != _fonts.end())
        return int(known - _fonts.begin());
    _fonts.push_back(font);
    return int(_fonts.size()) - 1;
}

FontChooser& FontChooser::instance() {
    static FontChooser chooser;
    return chooser;
}

ScriptFonts& FontChooser::fontsFor(const QFont& font, QChar::Script script, char32_t witness) {
    const QChar::Script own = fontScript(script);
    std::shared_ptr<ScriptFonts>& fonts = _byFontAndScript[{font, int(own)}];
    if (!fonts)
        fonts = std::make_shared<ScriptFonts>(font, own == QChar::Script_Common ? 0 : witness);
    return *fonts;
}

} // namespace belmiq

/*
 * Edits a share's options in one of two layouts, with a bitrate list common to both. A user's pick
 * runs a choose method, which copies _options, alters that one choice and passes the copy to
 * onChanged. _options itself changes only in setOptions, so until the caller gives the copy back,
 * further picks start from the old options. The combo boxes and check boxes are connected through
 * activated and clicked, which Qt does not emit when setOptions writes them, so filling the
 * controls does not come back as a change. Only the chosen layout's control pointers are set;
 * check _layout before using them.
 */
#include "features/voice/widgets/share/screen_share_options_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/voice/services/share/screen_share_profile.h"
#include "shared/widgets/help_tip.h"
#include "shared/widgets/segmented_tabs.h"
#include "shared/widgets/switch_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Takes a translation key, not a text. The label has no parent until the layout it is added to
// gives it one.
QLabel* fieldLabel(const QString& key) {
    auto* label = new QLabel(l10n::tr(key));
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    return label;
}

// A hint under a field, wrapping to at most `lines` lines.
QLabel* hintLine(const QString& text, int lines) {
    auto* hint = new QLabel(text);
    hint->setWordWrap(true);
    QFont font = hint->font();
    font.setPixelSize(12);
    hint->setFont(font);
    // Measured with the font just set: at a line spacing of 15, two lines allow 30 pixels, and
    // longer text is cut off.
    hint->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines);
    // HexArgb keeps the colour's alpha, which the plain name() would drop.
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return hint;
}

// The index of `value` among `values`, the first one for a value not offered.
template <typename T> int indexIn(const QList<T>& values, const T& value) {
    // indexOf gives -1 for a missing value and max turns that into 0. Options with 24 fps thus
    // show "15 fps" selected, while _options keeps 24 until the user picks a rate.
    return std::max(0, int(values.indexOf(value)));
}

// Built from frameRates() in its order, because chooseFps turns the chosen position back into a
// rate through the same list.
QStringList fpsLabels() {
    QStringList labels;
    for (const int fps : ScreenShareOptionsPanel::frameRates())
        labels << QStringLiteral("%1 fps").arg(fps);
    return labels;
}

// The order is fixed by setOptions and chooseOptimize, which both take position 0 as text and 1 as
// motion.
QStringList optimizeLabels() {
    return {l10n::tr(QStringLiteral("screen_share_optimize_text")),
            l10n::tr(QStringLiteral("screen_share_optimize_motion"))};
}

// The bitrate texts' placeholders: the automatic rate of the settings and what it is for.
QString withBitrateArgs(const char* key, const ScreenShareSettings& settings) {
    l10n::TrArgs args;
    // Worked out even while a manual bitrate is set, so the manual hint can name the automatic
    // rate as well.
    args.append({QStringLiteral("kbps"), QString::number(ScreenShareProfile::autoBitrateKbps(
                                             settings.fps, settings.optimizeFor, settings.resolution))});
    args.append({QStringLiteral("resolution"), settings.resolution});
    args.append({QStringLiteral("fps"), QString::number(settings.fps)});
    return l10n::trArgs(QString::fromLatin1(key), args);
}

QComboBox* dropDown(const char* key, const QStringList& labels) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(key));
    box->setCursor(Qt::PointingHandCursor);
    box->addItems(labels);
    return box;
}

} // namespace

// The position in this list is the index of the tab or drop-down entry. A new value appears in
// both layouts, and chooseResolution maps it back without further change.
const QStringList& ScreenShareOptionsPanel::resolutions() {
    static const QStringList values{QStringLiteral("360p"), QStringLiteral("720p"), QStringLiteral("1080p"),
                                    QStringLiteral("1440p")};
    return values;
}

const QList<int>& ScreenShareOptionsPanel::frameRates() {
    static const QList<int> values{15, 30, 60};
    return values;
}

// The bitrate box is made before the layout is chosen because both builders place it. It gets its
// parent when one of them adds it to the column.
ScreenShareOptionsPanel::ScreenShareOptionsPanel(const ScreenShareOptions& options, bool showCursorOption,
                                                 bool showSoundOption, Layout layout, QWidget* parent)
    : QWidget(parent)
    , _options(options)
    , _layout(layout)
    , _bitrate(new QComboBox) {
    setObjectName(QStringLiteral("screen_share_options_panel"));
    _bitrate->setObjectName(QStringLiteral("ss_bitrate"));
    _bitrate->setCursor(Qt::PointingHandCursor);
    connect(_bitrate, &QComboBox::activated, this, &ScreenShareOptionsPanel::chooseBitrate);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (layout == Layout::compact)
        buildCompact(column, showCursorOption, showSoundOption);
    else
        buildFull(column, showCursorOption, showSoundOption);
    // Has to follow the builders, since it writes to the controls they create. It replaces the
    // starting tab positions and gives the bitrate list its first entries.
    setOptions(options);
}

void ScreenShareOptionsPanel::buildCompact(QVBoxLayout* layout, bool showCursorOption, bool showSoundOption) {
    _resolutionTabs = new SegmentedTabs(resolutions(), 0, 38);
    _fpsTabs = new SegmentedTabs(fpsLabels(), 0, 38);
    _optimizeTabs = new SegmentedTabs(optimizeLabels(), 1, 38);
    // Owned by the panel also while a toggle is offered nowhere in its layout.
    _cursor = new QCheckBox(l10n::tr(QStringLiteral("screen_share_show_cursor")), this);
    _sound = new QCheckBox(l10n::tr(QStringLiteral("screen_share_share_sound")), this);
    _toggles = new QGridLayout;
    _resolutionTabs->setObjectName(QStringLiteral("ss_resolution"));
    _fpsTabs->setObjectName(QStringLiteral("ss_fps"));
    _optimizeTabs->setObjectName(QStringLiteral("ss_optimize"));
    _cursor->setObjectName(QStringLiteral("ss_cursor"));
    _sound->setObjectName(QStringLiteral("ss_sound"));
    _cursor->setToolTip(l10n::tr(QStringLiteral("screen_share_show_cursor_hint")));
    _sound->setToolTip(l10n::tr(QStringLiteral("screen_share_share_sound_hint")));
    for (QCheckBox* toggle : {_cursor, _sound})
        toggle->setCursor(Qt::PointingHandCursor);

    const auto field = [layout](QWidget* label, QWidget* control) {
        layout->addWidget(label);
        layout->addWidget(control);
        layout->addSpacing(6);
    };
    field(fieldLabel(QStringLiteral("screen_share_resolution")), _resolutionTabs);
    field(fieldLabel(QStringLiteral("screen_share_frame_rate")), _fpsTabs);
    field(fieldLabel(QStringLiteral("screen_share_bitrate")), _bitrate);
    field(new LabelWithHelp(l10n::tr(QStringLiteral("screen_share_optimize_for")),
                            l10n::tr(QStringLiteral("screen_share_optimize_hint"))),
          _optimizeTabs);
    // Two toggles to a line, each at least half the width.
    _toggles->setContentsMargins(0, 0, 0, 0);
    _toggles->setVerticalSpacing(2);
    _toggles->setColumnStretch(0, 1);
    _toggles->setColumnStretch(1, 1);
    layout->addLayout(_toggles);
    // Visibility is set before placeToggles, which gives grid cells only to toggles that are not
    // hidden.
    _cursor->setVisible(showCursorOption);
    _sound->setVisible(showSoundOption);
    placeToggles();

    connect(_resolutionTabs, &SegmentedTabs::chosen, this, &ScreenShareOptionsPanel::chooseResolution);
    connect(_fpsTabs, &SegmentedTabs::chosen, this, &ScreenShareOptionsPanel::chooseFps);
    connect(_optimizeTabs, &SegmentedTabs::chosen, this, &ScreenShareOptionsPanel::chooseOptimize);
    connect(_cursor, &QCheckBox::clicked, this, &ScreenShareOptionsPanel::chooseCursor);
    connect(_sound, &QCheckBox::clicked, this, &ScreenShareOptionsPanel::chooseSound);
}

// Unlike the compact layout, a switch row that is not offered is never created, so _cursorRow and
// _soundRow may stay null and need a check before use.
void ScreenShareOptionsPanel::buildFull(QVBoxLayout* layout, bool showCursorOption, bool showSoundOption) {
    _resolutionBox = dropDown("ss_resolution", resolutions());
    _fpsBox = dropDown("ss_fps", fpsLabels());
    _optimizeBox = dropDown("ss_optimize", optimizeLabels());
    // Empty for now; setOptions writes the text, which depends on the current settings.
    _bitrateHint = hintLine(QString(), 2);
    _bitrateHint->setObjectName(QStringLiteral("ss_bitrate_hint"));
    const auto field = [layout](const char* key, QWidget* control, QLabel* hint = nullptr) {
        layout->addWidget(fieldLabel(QString::fromLatin1(key)));
        layout->addWidget(control);
        if (hint)
            layout->addWidget(hint);
        layout->addSpacing(10);
    };
    field("screen_share_resolution", _resolutionBox);
    field("screen_share_frame_rate", _fpsBox);
    field("screen_share_bitrate", _bitrate, _bitrateHint);
    field("screen_share_optimize_for", _optimizeBox,
          hintLine(l10n::tr(QStringLiteral("screen_share_optimize_hint")), 3));
    const auto switchRow = [this, layout](const char* key, const char* title, const char* subtitle,
                                          void (ScreenShareOptionsPanel::*choose)(bool)) {
        auto* row =
            new SwitchRow(l10n::tr(QString::fromLatin1(title)), l10n::tr(QString::fromLatin1(subtitle)));
        row->setObjectName(QString::fromLatin1(key));
        // clicked carries the new checked state, which becomes the bool argument of the chosen
        // method.
        connect(row->toggle(), &QAbstractButton::clicked, this, choose);
        layout->addWidget(row);
        return row;
    };
    if (showCursorOption || showSoundOption)
        layout->addSpacing(4);
    if (showCursorOption)
        _cursorRow = switchRow("ss_cursor", "screen_share_show_cursor", "screen_share_show_cursor_hint",
                               &ScreenShareOptionsPanel::chooseCursor);
    if (showSoundOption)
        _soundRow = switchRow("ss_sound", "screen_share_share_sound", "screen_share_share_sound_hint",
                              &ScreenShareOptionsPanel::chooseSound);

    connect(_resolutionBox, &QComboBox::activated, this, &ScreenShareOptionsPanel::chooseResolution);
    connect(_fpsBox, &QComboBox::activated, this, &ScreenShareOptionsPanel::chooseFps);
    connect(_optimizeBox, &QComboBox::activated, this, &ScreenShareOptionsPanel::chooseOptimize);
}

// Stores the options first, because fillBitrates reads them from _options and not from the
// argument.
void ScreenShareOptionsPanel::setOptions(const ScreenShareOptions& options) {
    _options = options;
    const ScreenShareSettings& s = options.settings;
    const int resolution = indexIn(resolutions(), s.resolution);
    const int fps = indexIn(frameRates(), s.fps);
    // Anything other than text shows as motion.
    const int optimize = s.optimizeFor == ScreenShareOptimizeFor::text ? 0 : 1;
    if (_layout == Layout::compact) {
        _resolutionTabs->setSelected(resolution);
        _fpsTabs->setSelected(fps);
        _optimizeTabs->setSelected(optimize);
        _cursor->setChecked(options.showCursor);
        _sound->setChecked(options.shareSound);
    } else {
        _resolutionBox->setCurrentIndex(resolution);
        _fpsBox->setCurrentIndex(fps);
        _optimizeBox->setCurrentIndex(optimize);
        // The hint names the automatic rate, resolution and frame rate, so it is rewritten on each
        // call, not just when the bitrate changes.
        _bitrateHint->setText(withBitrateArgs(
            s.autoBitrate ? "screen_share_bitrate_auto_hint" : "screen_share_bitrate_manual_hint", s));
        if (_cursorRow)
            _cursorRow->toggle()->setChecked(options.showCursor);
        if (_soundRow)
            _soundRow->toggle()->setChecked(options.shareSound);
    }
    // Clearing and refilling the box moves its current index and emits currentIndexChanged;
    // blocked, no listener sees the list half filled. The block ends with this method.
    const QSignalBlocker quiet(_bitrate);
    fillBitrates();
}

// In the full layout this only shows or hides an existing row; if the cursor was not offered at
// construction, passing true has no effect. In the compact layout the toggles are placed anew, so
// the sound toggle moves into the freed cell.
void ScreenShareOptionsPanel::setCursorOptionShown(bool shown) {
    if (_layout == Layout::full) {
        if (_cursorRow)
            _cursorRow->setVisible(shown);
        return;
    }
    _cursor->setVisible(shown);
    placeToggles();
}

// The shown toggles from the start of the line, two to a line.
void ScreenShareOptionsPanel::placeToggles() {
    int placed = 0;
    for (QCheckBox* toggle : {_cursor, _sound}) {
        // Only takes the toggle out of the grid, without deleting it, and does nothing for one not
        // in it yet. Without this a second call would add the same widget twice.
        _toggles->removeWidget(toggle);
        // isHidden() and not !isVisible(): before the panel is on screen no child is visible, and
        // the call from the constructor would place nothing. With both shown they take cells (0,0)
        // and (0,1); the sound alone takes (0,0).
        if (!toggle->isHidden()) {
            _toggles->addWidget(toggle, placed / 2, placed % 2);
            ++placed;
        }
    }
}

// Automatic first, then the offered manual values around the current one.
void ScreenShareOptionsPanel::fillBitrates() {
    // Rebuilt whole, since the compact layout's automatic entry contains a rate that changes with
    // the other settings. Each entry carries its kbps as data, with 0 reserved for automatic.
    const ScreenShareSettings& s = _options.settings;
    _bitrate->clear();
    _bitrate->addItem(_layout == Layout::compact ? withBitrateArgs("screen_share_bitrate_auto_kbps", s)
                                                 : l10n::tr(QStringLiteral("screen_share_bitrate_auto")),
                      0);
    for (const int kbps : screenShareManualBitrateItems(s.manualBitrateKbps))
        _bitrate->addItem(QStringLiteral("%1 kbps").arg(kbps), kbps);
    // Looks for 0 when automatic, else for the manual rate. A rate missing from the list gives -1,
    // which max turns into the automatic entry at 0.
    _bitrate->setCurrentIndex(std::max(0, _bitrate->findData(s.autoBitrate ? 0 : s.manualBitrateKbps)));
}

void ScreenShareOptionsPanel::chooseResolution(int index) {
    ScreenShareSettings settings = _options.settings;
    // An index outside the list keeps the current resolution; index 2 gives 1080p.
    settings.resolution = resolutions().value(index, settings.resolution);
    emitSettings(settings);
}

void ScreenShareOptionsPanel::chooseFps(int index) {
    ScreenShareSettings settings = _options.settings;
    settings.fps = frameRates().value(index, settings.fps);
    emitSettings(settings);
}

void ScreenShareOptionsPanel::chooseOptimize(int index) {
    ScreenShareSettings settings = _options.settings;
    settings.optimizeFor = index == 0 ? ScreenShareOptimizeFor::text : ScreenShareOptimizeFor::motion;
    emitSettings(settings);
}

void ScreenShareOptionsPanel::chooseBitrate(int index) {
    const QVariant value = _bitrate->itemData(index);
    // An index without an entry gives an invalid value, whose toInt() would be 0 and pass for the
    // automatic choice.
    if (!value.isValid())
        return;
    ScreenShareSettings settings = _options.settings;
    // The automatic choice keeps the manual value for a later manual pick.
    if (value.toInt() == 0) {
        settings.autoBitrate = true;
    } else {
        settings.autoBitrate = false;
        settings.manualBitrateKbps = value.toInt();
    }
    emitSettings(settings);
}

void ScreenShareOptionsPanel::chooseCursor(bool on) {
    ScreenShareOptions changed = _options;
    changed.showCursor = on;
    emitChange(changed);
}

void ScreenShareOptionsPanel::chooseSound(bool on) {
    ScreenShareOptions changed = _options;
    changed.shareSound = on;
    emitChange(changed);
}

// The control already shows the user's pick when this runs, so a caller that refuses the change
// has to call setOptions to put the old state back. Calling setOptions from inside onChanged
// leaves the passed copy intact, as it is separate from _options.
void ScreenShareOptionsPanel::emitChange(const ScreenShareOptions& changed) const {
    if (onChanged)
        onChanged(changed);
}

// Starts from the full options so that the cursor and sound choices survive a change of the
// settings.
void ScreenShareOptionsPanel::emitSettings(const ScreenShareSettings& settings) const {
    ScreenShareOptions changed = _options;
    changed.settings = settings;
    emitChange(changed);
}

} // namespace belmiq

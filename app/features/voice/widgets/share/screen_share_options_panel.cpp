#include "features/voice/widgets/share/screen_share_options_panel.h"

#include "core/l10n/translations.h"
#include "features/voice/services/share/screen_share_profile.h"
#include "shared/widgets/help_tip.h"
#include "shared/widgets/segmented_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QLabel* fieldLabel(const QString& key) {
    auto* label = new QLabel(l10n::tr(key));
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    return label;
}

// The index of `value` among `values`, the first one for a value not offered.
template <typename T> int indexIn(const QList<T>& values, const T& value) {
    return std::max(0, int(values.indexOf(value)));
}

QStringList fpsLabels() {
    QStringList labels;
    for (const int fps : ScreenShareOptionsPanel::frameRates())
        labels << QStringLiteral("%1 fps").arg(fps);
    return labels;
}

QString autoBitrateLabel(const ScreenShareSettings& settings) {
    l10n::TrArgs args;
    args.append({QStringLiteral("kbps"),
                 QString::number(ScreenShareProfile::autoBitrateKbps(settings.fps, settings.optimizeFor,
                                                                     settings.resolution))});
    args.append({QStringLiteral("resolution"), settings.resolution});
    args.append({QStringLiteral("fps"), QString::number(settings.fps)});
    return l10n::trArgs(QStringLiteral("screen_share_bitrate_auto_kbps"), args);
}

} // namespace

const QStringList& ScreenShareOptionsPanel::resolutions() {
    static const QStringList values{QStringLiteral("360p"), QStringLiteral("720p"), QStringLiteral("1080p"),
                                    QStringLiteral("1440p")};
    return values;
}

const QList<int>& ScreenShareOptionsPanel::frameRates() {
    static const QList<int> values{15, 30, 60};
    return values;
}

ScreenShareOptionsPanel::ScreenShareOptionsPanel(const ScreenShareOptions& options, bool showCursorOption,
                                                 bool showSoundOption, QWidget* parent)
    : QWidget(parent)
    , _options(options)
    , _resolution(new SegmentedTabs(resolutions(), 0, 38))
    , _fps(new SegmentedTabs(fpsLabels(), 0, 38))
    , _bitrate(new QComboBox)
    , _optimize(new SegmentedTabs({l10n::tr(QStringLiteral("screen_share_optimize_text")),
                                   l10n::tr(QStringLiteral("screen_share_optimize_motion"))},
                                  1, 38))
    // Owned by the panel also while a toggle is offered nowhere in its layout.
    , _cursor(new QCheckBox(l10n::tr(QStringLiteral("screen_share_show_cursor")), this))
    , _sound(new QCheckBox(l10n::tr(QStringLiteral("screen_share_share_sound")), this))
    , _toggles(new QGridLayout) {
    setObjectName(QStringLiteral("screen_share_options_panel"));
    _resolution->setObjectName(QStringLiteral("ss_resolution"));
    _fps->setObjectName(QStringLiteral("ss_fps"));
    _bitrate->setObjectName(QStringLiteral("ss_bitrate"));
    _optimize->setObjectName(QStringLiteral("ss_optimize"));
    _cursor->setObjectName(QStringLiteral("ss_cursor"));
    _sound->setObjectName(QStringLiteral("ss_sound"));
    _cursor->setToolTip(l10n::tr(QStringLiteral("screen_share_show_cursor_hint")));
    _sound->setToolTip(l10n::tr(QStringLiteral("screen_share_share_sound_hint")));
    for (QCheckBox* toggle : {_cursor, _sound})
        toggle->setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto field = [layout](QWidget* label, QWidget* control) {
        layout->addWidget(label);
        layout->addWidget(control);
        layout->addSpacing(6);
    };
    field(fieldLabel(QStringLiteral("screen_share_resolution")), _resolution);
    field(fieldLabel(QStringLiteral("screen_share_frame_rate")), _fps);
    field(fieldLabel(QStringLiteral("screen_share_bitrate")), _bitrate);
    field(new LabelWithHelp(l10n::tr(QStringLiteral("screen_share_optimize_for")),
                            l10n::tr(QStringLiteral("screen_share_optimize_hint"))),
          _optimize);
    // Two toggles to a line, each at least half the width.
    _toggles->setContentsMargins(0, 0, 0, 0);
    _toggles->setVerticalSpacing(2);
    _toggles->setColumnStretch(0, 1);
    _toggles->setColumnStretch(1, 1);
    layout->addLayout(_toggles);
    _cursor->setVisible(showCursorOption);
    _sound->setVisible(showSoundOption);
    placeToggles();

    connect(_resolution, &SegmentedTabs::chosen, this, [this](int index) {
        ScreenShareSettings settings = _options.settings;
        settings.resolution = resolutions().value(index, settings.resolution);
        emitSettings(settings);
    });
    connect(_fps, &SegmentedTabs::chosen, this, [this](int index) {
        ScreenShareSettings settings = _options.settings;
        settings.fps = frameRates().value(index, settings.fps);
        emitSettings(settings);
    });
    connect(_optimize, &SegmentedTabs::chosen, this, [this](int index) {
        ScreenShareSettings settings = _options.settings;
        settings.optimizeFor = index == 0 ? ScreenShareOptimizeFor::text : ScreenShareOptimizeFor::motion;
        emitSettings(settings);
    });
    connect(_bitrate, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _bitrate->itemData(index);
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
    });
    connect(_cursor, &QCheckBox::clicked, this, [this](bool on) {
        ScreenShareOptions changed = _options;
        changed.showCursor = on;
        emitChange(changed);
    });
    connect(_sound, &QCheckBox::clicked, this, [this](bool on) {
        ScreenShareOptions changed = _options;
        changed.shareSound = on;
        emitChange(changed);
    });
    setOptions(options);
}

void ScreenShareOptionsPanel::setOptions(const ScreenShareOptions& options) {
    _options = options;
    const ScreenShareSettings& s = options.settings;
    _resolution->setSelected(indexIn(resolutions(), s.resolution));
    _fps->setSelected(indexIn(frameRates(), s.fps));
    _optimize->setSelected(s.optimizeFor == ScreenShareOptimizeFor::text ? 0 : 1);
    const QSignalBlocker quiet(_bitrate);
    fillBitrates();
    _cursor->setChecked(options.showCursor);
    _sound->setChecked(options.shareSound);
}

void ScreenShareOptionsPanel::setCursorOptionShown(bool shown) {
    _cursor->setVisible(shown);
    placeToggles();
}

// The shown toggles from the start of the line, two to a line.
void ScreenShareOptionsPanel::placeToggles() {
    int placed = 0;
    for (QCheckBox* toggle : {_cursor, _sound}) {
        _toggles->removeWidget(toggle);
        if (!toggle->isHidden()) {
            _toggles->addWidget(toggle, placed / 2, placed % 2);
            ++placed;
        }
    }
}

// Automatic first, then the offered manual values around the current one.
void ScreenShareOptionsPanel::fillBitrates() {
    const ScreenShareSettings& s = _options.settings;
    _bitrate->clear();
    _bitrate->addItem(autoBitrateLabel(s), 0);
    for (const int kbps : screenShareManualBitrateItems(s.manualBitrateKbps))
        _bitrate->addItem(QStringLiteral("%1 kbps").arg(kbps), kbps);
    _bitrate->setCurrentIndex(std::max(0, _bitrate->findData(s.autoBitrate ? 0 : s.manualBitrateKbps)));
}

void ScreenShareOptionsPanel::emitChange(const ScreenShareOptions& changed) const {
    if (onChanged)
        onChanged(changed);
}

void ScreenShareOptionsPanel::emitSettings(const ScreenShareSettings& settings) const {
    ScreenShareOptions changed = _options;
    changed.settings = settings;
    emitChange(changed);
}

} // namespace belmiq

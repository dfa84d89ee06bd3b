#include "features/voice/widgets/share/screen_select_dialog.h"

#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "rtcweave/desktop_capturer_native.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace belmiq {

namespace {

using rtcweave::DesktopSourceType;

QIcon sourceIcon(const rtcweave::DesktopCapturerSourceNative& source) {
    QPixmap thumbnail;
    if (source.thumbnail && !source.thumbnail->isEmpty() && thumbnail.loadFromData(*source.thumbnail))
        return QIcon(thumbnail);
    // Without a thumbnail: a monitor or a window drawn on the card colour.
    QPixmap card(232, 160);
    card.fill(QColor(0x2B, 0x2D, 0x31));
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB5, 0xBA, 0xC1), 3));
    const QRectF box(116 - 26, 80 - 20, 52, 34);
    p.drawRoundedRect(box, 4, 4);
    if (source.type == DesktopSourceType::screen) {
        p.drawLine(QPointF(116, box.bottom()), QPointF(116, box.bottom() + 8));
        p.drawLine(QPointF(104, box.bottom() + 8), QPointF(128, box.bottom() + 8));
    } else {
        p.drawLine(QPointF(box.left(), box.top() + 8), QPointF(box.right(), box.top() + 8));
    }
    return QIcon(card);
}

} // namespace

ScreenSelectDialog::ScreenSelectDialog(ScreenSelectConfig config, QWidget* parent)
    : QDialog(parent)
    , _config(std::move(config))
    , _windows(_config.initialIsWindow.value_or(true))
    , _options(_config.options)
    , _tabs(new QTabBar)
    , _grid(new QListWidget)
    , _empty(new QLabel(l10n::tr(QStringLiteral("screen_share_no_sources"))))
    , _resolution(new QComboBox)
    , _fps(new QComboBox)
    , _optimize(new QComboBox)
    , _cursor(new QCheckBox(l10n::tr(QStringLiteral("screen_share_show_cursor"))))
    , _sound(new QCheckBox(l10n::tr(QStringLiteral("screen_share_share_sound"))))
    , _cursorNote(new QLabel(l10n::tr(QStringLiteral("window_share_cursor_note"))))
    , _confirm(new QPushButton(l10n::tr(_config.mode == ScreenSelectMode::start
                                            ? QStringLiteral("screen_share_start")
                                            : QStringLiteral("screen_share_apply")))) {
    setObjectName(QStringLiteral("screen_select_dialog"));
    setModal(true);
    const bool start = _config.mode == ScreenSelectMode::start;
    setWindowTitle(l10n::tr(start ? QStringLiteral("screen_share_dialog_title")
                                  : QStringLiteral("screen_share_manage_title")));
    const QSize available = parent && parent->window() ? parent->window()->size() : QSize(1280, 800);
    resize(std::max(360, std::min(920, available.width() - 32)),
           std::max(320, std::min(available.height() - 64, 680)));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("screen_select_title"));
    QFont big = title->font();
    big.setPixelSize(20);
    big.setBold(true);
    title->setFont(big);
    auto* subtitle = new QLabel(l10n::tr(QStringLiteral("screen_share_dialog_subtitle")));
    subtitle->setEnabled(false);
    layout->addWidget(title);
    layout->addWidget(subtitle);

    auto* body = new QHBoxLayout;
    auto* sources = new QVBoxLayout;
    _tabs->setObjectName(QStringLiteral("screen_share_tabs"));
    _tabs->addTab(l10n::tr(QStringLiteral("screen_share_tab_window")));
    _tabs->addTab(l10n::tr(QStringLiteral("screen_share_tab_screen")));
    _tabs->setCurrentIndex(_windows ? 0 : 1);
    sources->addWidget(_tabs);
    _grid->setObjectName(QStringLiteral("screen_source_grid"));
    _grid->setViewMode(QListView::IconMode);
    _grid->setIconSize(QSize(232, 160));
    _grid->setGridSize(QSize(252, 200));
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setSpacing(6);
    _grid->setWordWrap(true);
    sources->addWidget(_grid, 1);
    _empty->setObjectName(QStringLiteral("screen_share_no_sources"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setEnabled(false);
    sources->addWidget(_empty);
    body->addLayout(sources, 1);

    auto* options = new QFormLayout;
    for (const char* name : {"360p", "720p", "1080p", "1440p"})
        _resolution->addItem(QString::fromLatin1(name), QString::fromLatin1(name));
    for (int fps : {15, 30, 60})
        _fps->addItem(QStringLiteral("%1 fps").arg(fps), fps);
    _optimize->addItem(l10n::tr(QStringLiteral("screen_share_optimize_text")),
                       int(ScreenShareOptimizeFor::text));
    _optimize->addItem(l10n::tr(QStringLiteral("screen_share_optimize_motion")),
                       int(ScreenShareOptimizeFor::motion));
    _resolution->setObjectName(QStringLiteral("screen_share_resolution"));
    _fps->setObjectName(QStringLiteral("screen_share_frame_rate"));
    _optimize->setObjectName(QStringLiteral("screen_share_optimize_for"));
    _cursor->setObjectName(QStringLiteral("screen_share_show_cursor"));
    _sound->setObjectName(QStringLiteral("screen_share_share_sound"));
    _cursorNote->setObjectName(QStringLiteral("window_share_cursor_note"));
    _cursorNote->setWordWrap(true);
    _cursorNote->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255,152,0,0.16); border-radius: 8px; padding: 8px; }"));
    _resolution->setCurrentIndex(std::max(0, _resolution->findData(_options.settings.resolution)));
    _fps->setCurrentIndex(std::max(0, _fps->findData(_options.settings.fps)));
    _optimize->setCurrentIndex(std::max(0, _optimize->findData(int(_options.settings.optimizeFor))));
    _cursor->setChecked(_options.showCursor);
    _sound->setChecked(_options.shareSound);
    options->addRow(l10n::tr(QStringLiteral("screen_share_resolution")), _resolution);
    options->addRow(l10n::tr(QStringLiteral("screen_share_frame_rate")), _fps);
    options->addRow(l10n::tr(QStringLiteral("screen_share_optimize_for")), _optimize);
    options->addRow(_cursor);
    options->addRow(_cursorNote);
    options->addRow(_sound);
    auto* optionsBox = new QWidget;
    optionsBox->setObjectName(QStringLiteral("screen_share_options"));
    optionsBox->setLayout(options);
    optionsBox->setFixedWidth(300);
    body->addWidget(optionsBox);
    layout->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    _confirm->setObjectName(start ? QStringLiteral("screen_share_start")
                                  : QStringLiteral("screen_share_apply"));
    _confirm->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(_confirm);
    layout->addLayout(footer);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (_selectedId)
            accept();
    });
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index == 0); });
    connect(_grid, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        _selectedId = item ? std::optional(item->data(Qt::UserRole).toString()) : std::nullopt;
        _confirm->setEnabled(_selectedId.has_value());
    });
    for (QComboBox* box : {_resolution, _fps, _optimize})
        connect(box, &QComboBox::currentIndexChanged, this, &ScreenSelectDialog::readOptions);
    for (QCheckBox* box : {_cursor, _sound})
        connect(box, &QCheckBox::toggled, this, &ScreenSelectDialog::readOptions);

    rtcweave::DesktopCapturerNative& capturer = rtcweave::DesktopCapturerNative::instance();
    const auto sourcesChanged = [this] {
        QList<std::shared_ptr<rtcweave::DesktopCapturerSourceNative>> kept;
        for (const auto& source : rtcweave::DesktopCapturerNative::instance().sources())
            if ((source->type == DesktopSourceType::window) == _windows)
                kept << source;
        _sources = kept;
        if (_selectedId && std::none_of(_sources.begin(), _sources.end(),
                                        [&](const auto& source) { return source->id == *_selectedId; }))
            _selectedId.reset();
        rebuild();
    };
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceAdded, this, sourcesChanged);
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceRemoved, this, sourcesChanged);
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceThumbnailChanged, this, [this] { rebuild(); });
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceNameChanged, this, [this] { rebuild(); });
    rebuild();
    Clock::instance().singleShot(
        100, this, [this] { spawn(load(), this, QStringLiteral("listing what can be shared")); });
}

ScreenSelectDialog::~ScreenSelectDialog() {
    if (_refreshTimer)
        Clock::instance().cancel(_refreshTimer);
}

void ScreenSelectDialog::readOptions() {
    _options.settings.resolution = _resolution->currentData().toString();
    _options.settings.fps = _fps->currentData().toInt();
    _options.settings.optimizeFor = ScreenShareOptimizeFor(_optimize->currentData().toInt());
    _options.showCursor = _cursor->isChecked();
    _options.shareSound = _sound->isChecked();
}

void ScreenSelectDialog::showTab(bool windows) {
    if (windows == _windows)
        return;
    _windows = windows;
    _loading = true;
    _sources.clear();
    _selectedId.reset();
    _tabs->setCurrentIndex(windows ? 0 : 1);
    rebuild();
    // A quick series of switches loads only the tab that stays shown.
    Clock::instance().singleShot(300, this, [this, windows] {
        if (_windows == windows)
            spawn(load(), this, QStringLiteral("listing what can be shared"));
    });
}

QCoro::Task<> ScreenSelectDialog::load() {
    QPointer<ScreenSelectDialog> self(this);
    const bool windows = _windows;
    const quint64 loadNumber = ++_loads;
    const DesktopSourceType type = windows ? DesktopSourceType::window : DesktopSourceType::screen;
    QList<std::shared_ptr<rtcweave::DesktopCapturerSourceNative>> found;
    std::optional<QString> failure;
    try {
        QList<DesktopSourceType> types;
        types << type;
        found = co_await rtcweave::DesktopCapturerNative::instance().getSources(types);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self || _windows != windows || _loads != loadNumber)
        co_return;
    _loading = false;
    if (failure) {
        debugPrint(QStringLiteral("[ScreenShare] getSources failed: ") + *failure);
        showTransientNotice(l10n::tr(QStringLiteral("screen_sharing_error")) + QStringLiteral(": ") +
                            *failure);
        rebuild();
        co_return;
    }
    debugPrint(QStringLiteral("[ScreenShare] getSources(%1) -> %2 source(s), 0 of a game")
                   .arg(rtcweave::desktopSourceTypeName(type))
                   .arg(found.size()));
    startRefresh();
    _sources = found;
    if (!_selectedId && _config.currentSourceId)
        for (const auto& source : _sources)
            if (source->id == *_config.currentSourceId)
                _selectedId = source->id;
    rebuild();
}

namespace {
QCoro::Task<> refreshSourcesOf(DesktopSourceType type) {
    QList<DesktopSourceType> types;
    types << type;
    co_await rtcweave::DesktopCapturerNative::instance().updateSources(types);
}
} // namespace

// The engine reports what changed through the capturer's events.
void ScreenSelectDialog::startRefresh() {
    if (_refreshTimer)
        Clock::instance().cancel(_refreshTimer);
    _refreshTimer = Clock::instance().periodic(3000, this, [this] {
        spawn(refreshSourcesOf(_windows ? DesktopSourceType::window : DesktopSourceType::screen), this,
              QStringLiteral("refreshing what can be shared"));
    });
}

void ScreenSelectDialog::rebuild() {
    const QSignalBlocker quiet(_grid);
    _grid->clear();
    for (const auto& source : _sources) {
        auto* item = new QListWidgetItem(sourceIcon(*source), source->name, _grid);
        item->setData(Qt::UserRole, source->id);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("source_") + source->id);
        item->setToolTip(source->name);
        if (_selectedId == source->id)
            _grid->setCurrentItem(item);
    }
    _grid->setVisible(!_sources.isEmpty());
    _empty->setVisible(_sources.isEmpty());
    _empty->setText(_loading ? QStringLiteral("…") : l10n::tr(QStringLiteral("screen_share_no_sources")));
    _confirm->setEnabled(_selectedId.has_value());
    const bool cursorOffered = !_windows || _config.windowCursorSupported;
    _cursor->setVisible(cursorOffered);
    _cursorNote->setVisible(!cursorOffered);
}

std::optional<ScreenShareSelection> ScreenSelectDialog::selection() const {
    if (!_selectedId)
        return std::nullopt;
    for (const auto& source : _sources)
        if (source->id == *_selectedId)
            return ScreenShareSelection{source->id, source->name, source->type == DesktopSourceType::window,
                                        _options};
    return std::nullopt;
}

QCoro::Task<std::optional<ScreenShareSelection>> ScreenSelectDialog::pick(QWidget* parent,
                                                                          ScreenSelectConfig config) {
    QPointer<ScreenSelectDialog> dialog = new ScreenSelectDialog(std::move(config), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::optional<int> result = co_await openDialogAndWait(dialog.data());
    std::optional<ScreenShareSelection> chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selection();
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

} // namespace belmiq

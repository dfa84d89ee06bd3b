/*
 * Builds the emoji picker and places it over a window, either centred or above an anchor. The
 * state object holds sections, policy and skin tone; its signals and the search text lead to one
 * refresh that hands fresh data to the grid, rail and footer. A chosen cell comes back from the
 * grid as an index, is checked against the policy, recorded and passed on as text. The overlay
 * supplies the callbacks that close it, so the dialog itself never closes its host. Connections
 * are made before the load starts, because the load adds its first sections at once.
 */
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/models/emoji_picker_state.h"
#include "features/emojis/models/unicode_emoji_catalogue.h"
#include "features/emojis/services/emoji_most_used.h"
#include "features/emojis/services/emoji_picker_loader.h"
#include "features/emojis/services/emoji_settings_launcher.h"
#include "features/emojis/widgets/emoji_grid_view.h"
#include "features/emojis/widgets/emoji_picker_footer.h"
#include "features/emojis/widgets/emoji_picker_overlay.h"
#include "features/emojis/widgets/emoji_picker_paint.h"
#include "features/emojis/widgets/emoji_picker_rail.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

namespace {

constexpr int kPickerInset = 12;
constexpr int kPickerSearchHeight = 36;
constexpr qreal kPickerSurfaceRadius = 10;
constexpr int kPickerLockedNoticeMs = 3000;
constexpr QSize kPickerDialogSize(540, 560);
constexpr int kPickerDialogInsetX = 24;
constexpr int kPickerDialogInsetY = 40;
constexpr int kPickerAnchoredWidth = 440;
constexpr int kPickerAnchoredMaxHeight = 400;
constexpr int kPickerAnchoredMinHeight = 260;
constexpr int kPickerScreenMargin = 12;
constexpr int kPickerAnchorGap = 8;

// The raised hand in each skin tone, as the tone button and its choices show it.
QString skinToneSample(int tone) {
    static const QString hand = QStringLiteral("✋");
    static const QStringList toned = {QStringLiteral("✋🏻"), QStringLiteral("✋🏼"),
                                      QStringLiteral("✋🏽"), QStringLiteral("✋🏾"),
                                      QStringLiteral("✋🏿")};
    // Tone 1 takes the first entry and tone 5 the last; 0 and anything out of range give the
    // untoned hand.
    return tone > 0 && tone <= toned.size() ? toned[tone - 1] : hand;
}

// Centres the dialog and shrinks it to keep the insets. A 1000 by 700 window gives 540 by 560 at
// (230, 70); a 400 by 300 one gives 352 by 220 at (24, 40). The final expandedTo stops a window
// smaller than the insets from giving a negative size.
QRect pickerDialogRect(QSize window) {
    const QSize size = kPickerDialogSize.boundedTo(window - QSize(2 * kPickerDialogInsetX, 2 * kPickerDialogInsetY)).expandedTo(QSize(0, 0));
    return QRect(QPoint((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size);
}

// Closes the host once, then hands the text on: a second click while the host goes does nothing.
CustomEmojiPickerDialog::Picked closingHostFirst(EmojiPickerOverlay* host, CustomEmojiPickerDialog::Picked onPicked) {
    return [host, onPicked = std::move(onPicked)](const QString& text) {
        if (!host->isVisible())
            return;
        // The order is fixed: the overlay closes, its picked() signal goes out, then the callback
        // runs, so a callback that opens or focuses something finds the picker already closed.
        host->close();
        emit host->picked(text);
        if (onPicked)
            onPicked(text);
    };
}

EmojiPickerOverlay* presentPicker(QWidget* context, EmojiPickerOverlay::Placement placement, QColor barrier,
                            CustomEmojiPickerDialog::Options options, CustomEmojiPickerDialog::Picked onPicked) {
    // The overlay comes first because both callbacks given to the dialog capture it.
    auto* overlay = new EmojiPickerOverlay(context->window(), std::move(placement), barrier);
    overlay->present(new CustomEmojiPickerDialog(options, closingHostFirst(overlay, std::move(onPicked)),
                                                 [overlay] { overlay->close(); }));
    return overlay;
}

} // namespace

// `_state` is initialised before the grid, which keeps a reference to it. The rail's callback
// reads `_state` through `this` whenever it is asked for a notice.
CustomEmojiPickerDialog::CustomEmojiPickerDialog(Options options, Picked onPicked, std::function<void()> onClose,
                                                 QWidget* parent)
    : QWidget(parent)
    , _onPicked(std::move(onPicked))
    , _onClose(std::move(onClose))
    , _state(new EmojiPickerState(options.isDm, options.preferShortcode, this))
    , _search(new QLineEdit(this))
    , _tone(new QToolButton(this))
    , _add(new QPushButton(l10n::tr(QStringLiteral("emoji_add")), this))
    , _rail(new EmojiPickerRail([this](const QString& label) { return _state->lockedNotice(label); }))
    , _grid(new EmojiGridView(*_state, this))
    , _footer(new EmojiPickerFooter(this)) {
    setObjectName(QStringLiteral("emoji_picker"));
    setAttribute(Qt::WA_StyledBackground, false);

    _search->setObjectName(QStringLiteral("emoji_picker_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("emoji_search_hint")));
    _search->setFixedHeight(kPickerSearchHeight);
    // The app's fields are taller; this one keeps the room of its 36 px for the text.
    _search->setStyleSheet(QStringLiteral("QLineEdit { padding: 4px 10px; } QLineEdit:focus { padding: 3px 9px; }"));
    _search->setClearButtonEnabled(true);
    _search->addAction(chatIcon(ChatIcon::search, AppColors::textSecondary(), 16), QLineEdit::LeadingPosition);
    // Lets eventFilter take Down and Enter before the field handles them.
    _search->installEventFilter(this);
    // The stored tone is set before skinToneChanged is connected, so no refresh runs on a
    // half-built dialog, and before the button's text is derived from it.
    _state->setSkinTone(emoji_most_used::skinTone(Preferences::instance()));
    _tone->setObjectName(QStringLiteral("emoji_picker_skin_tone"));
    _tone->setToolTip(l10n::tr(QStringLiteral("emoji_skin_tone")));
    _tone->setAccessibleName(l10n::tr(QStringLiteral("emoji_skin_tone")));
    _tone->setFixedSize(kPickerSearchHeight, kPickerSearchHeight);
    _tone->setFont(emoji_picker_paint::emojiFont(18));
    _tone->setAutoRaise(true);
    _tone->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    _tone->setCursor(Qt::PointingHandCursor);
    _tone->setPopupMode(QToolButton::InstantPopup);
    _tone->setText(skinToneSample(_state->skinTone()));
    auto* tones = new QMenu(_tone);
    tones->setObjectName(QStringLiteral("emoji_picker_skin_tones"));
    tones->setFont(emoji_picker_paint::emojiFont(18));
    // Runs from 0 to kSkinToneCount inclusive, because 0 is the choice without a tone.
    for (int tone = 0; tone <= kSkinToneCount; ++tone)
        connect(tones->addAction(skinToneSample(tone)), &QAction::triggered, this,
                [this, tone] { chooseSkinTone(tone); });
    // setMenu does not take ownership; the menu is deleted through its parent, the tone button.
    _tone->setMenu(tones);
    _add->setObjectName(QStringLiteral("emoji_picker_add"));
    _add->setIcon(homeIcon(HomeIcon::add, AppColors::textSecondary(), 16));
    // Asked once, while building: an opener registered later does not bring the button into a
    // picker that is already open.
    _add->setVisible(EmojiSettingsLauncher::canOpen());

    auto* top = new QHBoxLayout;
    top->setContentsMargins(kPickerInset, kPickerInset, kPickerInset, kPickerInset);
    top->setSpacing(8);
    top->addWidget(_search, 1);
    top->addWidget(_tone);
    top->addWidget(_add);

    QScrollArea* railScroll = plainScrollArea(_rail);
    railScroll->setFixedWidth(EmojiPickerRail::kWidth);
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railScroll->viewport()->setAutoFillBackground(false);
    // This widget only reserves one pixel of the row. paintEvent finds it by its object name and
    // paints the line at its geometry, so the name must be the same in both places.
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setObjectName(QStringLiteral("emoji_picker_divider"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(railScroll);
    row->addWidget(divider);
    row->addWidget(_grid, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addLayout(row, 1);
    column->addWidget(_footer);

    // The grid gets its new rows first and then goes back to the top, as an old scroll position
    // means nothing in a new result list.
    connect(_search, &QLineEdit::textChanged, this, [this] {
        refresh();
        _grid->verticalScrollBar()->setValue(0);
    });
    connect(_state, &EmojiPickerState::sectionsChanged, this, &CustomEmojiPickerDialog::refresh);
    connect(_state, &EmojiPickerState::policyChanged, this, &CustomEmojiPickerDialog::refresh);
    connect(_state, &EmojiPickerState::skinToneChanged, this, &CustomEmojiPickerDialog::refresh);
    connect(_grid, &EmojiGridView::hoverChanged, _footer, &EmojiPickerFooter::setHover);
    connect(_grid, &EmojiGridView::cellActivated, this,
            [this](const EmojiCellIndex& cell) { activate(cell.section, cell.cell); });
    // With the selection cleared, Enter in the field picks the first cell again and Down starts
    // from the first cell.
    connect(_grid, &EmojiGridView::leftAtTop, this, [this] {
        _grid->selectCell(std::nullopt);
        _search->setFocus();
    });
    // Typing while the grid has the focus continues the search: the text goes in at the field's
    // cursor, and textChanged then refreshes the grid.
    connect(_grid, &EmojiGridView::textTyped, this, [this](const QString& text) {
        _search->setFocus();
        _search->insert(text);
    });
    // The index counts the state's full section list, which the rail shows whatever is searched;
    // the grid reads it as an index into its own list.
    connect(_rail, &EmojiPickerRail::sectionChosen, this, [this](qsizetype section) {
        // While searching the list holds only the results.
        if (_search->text().isEmpty())
            _grid->scrollToSection(section);
    });
    connect(_rail, &EmojiPickerRail::lockedChosen, this, &CustomEmojiPickerDialog::showLocked);
    // open() is static and uses nothing of the picker, so it can follow the close.
    connect(_add, &QPushButton::clicked, this, [this] {
        _onClose();
        EmojiSettingsLauncher::open();
    });

    // The load runs up to its first suspension inside this call, so its first sections already
    // pass through the connections above. `_state` is given as the task's owner.
    if (options.loads)
        spawn(loadEmojiPicker(_state), _state, QStringLiteral("emoji picker load"));
    // A picker that does not load still needs this call to give the grid its empty text.
    refresh();
}

CustomEmojiPickerDialog::~CustomEmojiPickerDialog() = default;

// Hands everything over again rather than patching it, so it can run after any change. The search
// narrows the grid only: the rail keeps the full list, and the footer's blocked text depends on
// the policy alone.
void CustomEmojiPickerDialog::refresh() {
    const QString text = _search->text();
    _grid->setSections(_state->effectiveSections(text),
                       l10n::tr(text.isEmpty() ? QStringLiteral("emoji_empty") : QStringLiteral("emoji_no_match")));
    _rail->setSections(_state->sections());
    _footer->setBlockedText(_state->allowExternal() ? std::nullopt : std::optional(_state->blockedText()));
}

// The indices refer to the sections the grid holds now and are not range-checked, so they must
// come from the grid without a setSections in between. A locked cell shows its notice and leaves
// the picker open.
void CustomEmojiPickerDialog::activate(qsizetype sectionIndex, qsizetype cell) {
    const EmojiPickerSection& section = _grid->sections()[sectionIndex];
    if (_state->isLocked(section, cell)) {
        showLocked(section.label);
        return;
    }
    const EmojiPick pick = _state->pick(section, cell);
    // The use is recorded before the callback, which closes the host; a pick that carries no
    // most-used value is not counted.
    if (pick.mostUsed)
        emoji_most_used::record(Preferences::instance(), *pick.mostUsed);
    _onPicked(pick.text);
}

// The tone is read back from the state after setting it, so the button and the preferences hold
// what the state accepted. Focus returns to the search field so typing can go on.
void CustomEmojiPickerDialog::chooseSkinTone(int tone) {
    _state->setSkinTone(tone);
    _tone->setText(skinToneSample(_state->skinTone()));
    emoji_most_used::setSkinTone(Preferences::instance(), _state->skinTone());
    _search->setFocus();
}

// Serves both a locked cell and a locked rail entry; the notice stays for three seconds.
void CustomEmojiPickerDialog::showLocked(const QString& label) {
    TransientNotice notice;
    notice.text = _state->lockedNotice(label);
    notice.durationMs = kPickerLockedNoticeMs;
    showTransientNotice(notice);
}

bool CustomEmojiPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _search || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        _grid->setFocus();
        // A cell already selected, by hovering for example, is kept as the starting point. With no
        // cells at all firstCell() is empty and nothing gets selected.
        if (!_grid->selectedCell())
            _grid->selectCell(_grid->firstCell());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The selected cell wins over the first one, so Enter right after typing picks the first
        // result. An empty list picks nothing, but the key is still consumed.
        if (const std::optional<EmojiCellIndex> cell = _grid->selectedCell() ? _grid->selectedCell() : _grid->firstCell())
            activate(cell->section, cell->cell);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Key events the focused child ignores travel up to here, so Escape closes the picker from the
// field as well as from the grid.
void CustomEmojiPickerDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        _onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomEmojiPickerDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The dialog draws its own rounded card, as its style sheet background is switched off in the
    // constructor.
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(rect(), kPickerSurfaceRadius, kPickerSurfaceRadius);
    const QWidget* divider = findChild<QWidget*>(QStringLiteral("emoji_picker_divider"));
    painter.fillRect(divider->geometry(), AppColors::onSurfaceAlpha(0.10));
}

EmojiPickerOverlay* CustomEmojiPickerDialog::show(QWidget* context, Picked onPicked, bool isDm, bool preferShortcode) {
    return presentPicker(context, pickerDialogRect, QColor(0, 0, 0, 138), {isDm, preferShortcode}, std::move(onPicked));
}

EmojiPickerOverlay* CustomEmojiPickerDialog::showAnchored(QWidget* anchor, bool isDm, Picked onPicked,
                                                          bool preferShortcode) {
    // An anchor that is hidden or has no area offers no position to place the picker by, so the
    // centred dialog is used with the same options.
    if (!anchor->isVisible() || anchor->size().isEmpty())
        return show(anchor, std::move(onPicked), isDm, preferShortcode);
    // The anchor can be destroyed while the overlay is open; the placement then yields an empty
    // rectangle. Its position is mapped afresh on each call, so a moved anchor is followed.
    QPointer<QWidget> watched(anchor);
    QWidget* window = anchor->window();
    const auto placement = [watched, window](QSize size) {
        return watched ? anchoredRect(size, watched->mapTo(window, QPoint(0, 0)), watched->width()) : QRect();
    };
    return presentPicker(anchor, placement, Qt::transparent, {isDm, preferShortcode}, std::move(onPicked));
}

// Builds a widget, so it must run on the GUI thread.
void CustomEmojiPickerDialog::warmUp() {
    static bool warmed = false;
    // exchange returns the old value: false on the first call, which goes on, and true on later
    // ones, which return.
    if (std::exchange(warmed, true))
        return;
    const QList<UnicodeEmoji>& smileys = UnicodeEmojiCatalogue::instance().category(UnicodeEmojiCategory::smileys);
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setFont(emoji_picker_paint::emojiFont(22));
    // The glyphs are drawn over one another into an image that is thrown away; only the font work
    // matters. The minimum covers a category with fewer than nine emojis.
    for (qsizetype i = 0; i < std::min<qsizetype>(smileys.size(), 9); ++i)
        painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, smileys[i].emoji);
    painter.end();
    // A first picker built and drawn off screen sets up what every later one shares (style
    // sheets, icons, fonts); its load is never started.
    CustomEmojiPickerDialog picker({.loads = false}, {}, [] {});
    picker.setGeometry(0, 0, 440, 400);
    // grab() lays out and renders the widget without showing it. The empty pick callback is never
    // reached, since no cell is activated here.
    picker.grab();
}

// In a 1000 by 800 window with a 40 px wide anchor at (900, 700), centring gives left 700, whose
// right edge of 1140 passes 988, so left becomes 548. The height is 400 and the top 292. The left
// margin is applied last and so wins over the right one.
QRect CustomEmojiPickerDialog::anchoredRect(QSize window, QPoint anchorTopLeft, int anchorWidth) {
    int left = anchorTopLeft.x() + anchorWidth / 2 - kPickerAnchoredWidth / 2;
    if (left + kPickerAnchoredWidth > window.width() - kPickerScreenMargin)
        left = window.width() - kPickerAnchoredWidth - kPickerScreenMargin;
    left = std::max(left, kPickerScreenMargin);
    // The 20 is the top margin plus the gap to the anchor: an anchor at y 300 leaves a height of
    // 280 and a top of exactly 12. At y 200 the minimum of 260 applies, the top is held at 12 and
    // the picker reaches down to 272, over the anchor.
    const int height = std::min(std::max(std::min(anchorTopLeft.y() - 20, kPickerAnchoredMaxHeight), kPickerAnchoredMinHeight),
                                window.height() - 2 * kPickerScreenMargin);
    // Above the anchor, but never past the top of the window: a low window lets it cover the anchor.
    const int top = std::max(kPickerScreenMargin, anchorTopLeft.y() - kPickerAnchorGap - height);
    return {left, top, kPickerAnchoredWidth, height};
}

} // namespace belmiq

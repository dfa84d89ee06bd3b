/*
 * Lets a user position and style the text on a welcome image, working on a private copy of the
 * overlay until Save. Controls below the picture change that copy through setOverlay(), and
 * refresh() then pushes it back to the picture and the buttons. The preview panel forwards pointer
 * events: pointerDown() records the drag's start, pointerMoved() derives the box from it and
 * pointerUp() ends it. Boxes are kept as fractions of the picture, so pixel positions are first
 * converted with imageBox(). edit() wraps all this in an awaitable dialog and takes result() at
 * the moment of acceptance.
 */
#include "features/servers/widgets/welcome_overlay_editor.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "features/servers/widgets/welcome_picture.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kEditorPreviewWidth = 420;
constexpr int kEditorPreviewHeight = 340;
// Added on both sides of the preview size and given to the picture as its inset: the widget
// becomes 420 + 2 * 14 = 448 by 340 + 2 * 14 = 368, with at most 420 by 340 for the image.
constexpr int kEditorHandleRoom = 14;
constexpr int kEditorSizeSteps = 1000; // the size slider counts thousandths of the image width
// Together with the step count these limits give the slider a range of 30 to 250. They bound the
// slider, not the stored size.
constexpr double kEditorMinTextSize = 0.03;
constexpr double kEditorMaxTextSize = 0.25;
const QString kEditorDefaultSample = QStringLiteral("Halina Trzebiatowska-Mirowska");

QString editorCss(const QColor& color) {
    return color.name(QColor::HexArgb);
}

QLabel* editorHelp(const QString& key) {
    return serverSettingsNote(l10n::tr(key), AppColors::textTertiary());
}

// Three lines of text flush to one side or centred.
QIcon editorAlignmentIcon(const QString& align, const QColor& color) {
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    const double widths[] = {24, 16, 20};
    for (int line = 0; line < 3; ++line) {
        const double width = widths[line];
        const double y = 12 + line * 8;
        // The lines share a span from x = 8 to x = 32. The 16 wide one runs from 8 to 24 when
        // left, 12 to 28 when centred and 16 to 32 when right. An unknown alignment is drawn as
        // left.
        double left = 8;
        if (align == QLatin1String("center"))
            left = 20 - width / 2;
        else if (align == QLatin1String("right"))
            left = 32 - width;
        painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    }
    return QIcon(pixmap);
}

// A handle takes precedence over the box it belongs to. The cross marks a place outside the box,
// where a press would bring the box to the pointer.
Qt::CursorShape editorCursorFor(const WelcomeOverlayHit& hit) {
    if (hit.handle) {
        switch (*hit.handle) {
        case WelcomeBoxHandle::topLeft:
        case WelcomeBoxHandle::bottomRight:
            return Qt::SizeFDiagCursor;
        case WelcomeBoxHandle::topRight:
        case WelcomeBoxHandle::bottomLeft:
            return Qt::SizeBDiagCursor;
        case WelcomeBoxHandle::top:
        case WelcomeBoxHandle::bottom:
            return Qt::SizeVerCursor;
        case WelcomeBoxHandle::left:
        case WelcomeBoxHandle::right:
            return Qt::SizeHorCursor;
        }
    }
    return hit.mode ? Qt::SizeAllCursor : Qt::CrossCursor;
}

// The framed panel around the picture; every pointer event on it goes to the editor.
class WelcomeOverlayPreview : public QWidget {
public:
    WelcomeOverlayPreview(WelcomeOverlayEditor& editor, WelcomePicture* picture)
        : _editor(editor) {
        // The name is used as the style's selector, so the border and background apply to this
        // panel and not to its children. A plain QWidget subclass also needs WA_StyledBackground
        // to paint them.
        setObjectName(QStringLiteral("welcome_overlay_preview"));
        setAttribute(Qt::WA_StyledBackground);
        // Without tracking, moves arrive only while a button is held, and hovered() would never
        // get to change the cursor.
        setMouseTracking(true);
        setCursor(Qt::ArrowCursor);
        setStyleSheet(QStringLiteral("#welcome_overlay_preview { background: %1; border: 1px solid %2; "
                                     "border-radius: 8px; }")
                          .arg(editorCss(AppColors::deepBackground()), editorCss(AppColors::divider())));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The picture covers most of the panel. Letting events pass through it makes them arrive
        // here, already in the panel's coordinates, which the editor's pointer methods expect.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(picture, 0, Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Mouse events that Qt synthesises from touch carry the touch device, so the hit test can
        // be told which kind of pointer pressed. An event without a device counts as not a mouse.
        const bool mouse = event->device() && event->device()->type() == QInputDevice::DeviceType::Mouse;
        _editor.pointerDown(event->position(), mouse);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton)
            _editor.pointerMoved(event->position());
        else
            _editor.hovered(event->position());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            _editor.pointerUp();
    }

private:
    WelcomeOverlayEditor& _editor;
};

} // namespace

// Without an initial overlay, editing starts from the default one. The widgets are built first and
// filled by the refresh() at the end, except the text field, which gets its content here and is
// not rewritten later.
WelcomeOverlayEditor::WelcomeOverlayEditor(QString imageUrl, const std::optional<WelcomeOverlay>& initial,
                                           QString serverName, QWidget* parent)
    : QDialog(parent)
    , _overlay(initial.value_or(WelcomeOverlay::defaultOverlay()).copyWith({}))
    , _serverName(std::move(serverName)) {
    setObjectName(QStringLiteral("welcome_overlay_editor"));
    setWindowTitle(l10n::tr(QStringLiteral("welcome_overlay_editor_title")));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#welcome_overlay_editor { background: %1; }")
                      .arg(editorCss(AppColors::panelBackground())));
    setMaximumWidth(520);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* title = new QLabel(l10n::tr(QStringLiteral("welcome_overlay_editor_title")));
    QFont titleFont = appFont(18);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addWidget(editorHelp(QStringLiteral("welcome_overlay_drag_hint")));

    _picture = new WelcomePicture(
        std::move(imageUrl),
        QSize(kEditorPreviewWidth + 2 * kEditorHandleRoom, kEditorPreviewHeight + 2 * kEditorHandleRoom),
        false, kEditorHandleRoom);
    column->addWidget(new WelcomeOverlayPreview(*this, _picture));
    // The image may arrive after the dialog is shown, so the overlay is applied again when it
    // does.
    connect(_picture, &WelcomePicture::pictureChanged, this, &WelcomeOverlayEditor::refresh);

    column->addSpacing(4);
    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_overlay_text")));
    _text = new QLineEdit(_overlay.text.value_or(QString()));
    _text->setObjectName(QStringLiteral("welcome_overlay_text"));
    _text->setMaxLength(80);
    _text->setPlaceholderText(QStringLiteral("{username}"));
    // textEdited fires for typing but not for setText(). As refresh() leaves this field alone, the
    // cursor stays where the user is typing.
    connect(_text, &QLineEdit::textEdited, this,
            [this](const QString& text) { setOverlay(_overlay.copyWith({.text = text})); });
    column->addWidget(_text);
    column->addWidget(editorHelp(QStringLiteral("welcome_overlay_text_help")));

    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_overlay_size")));
    auto* sizeRow = new QHBoxLayout;
    auto* smaller = new QLabel(QStringLiteral("A"));
    smaller->setFont(appFont(11));
    auto* larger = new QLabel(QStringLiteral("A"));
    larger->setFont(appFont(20));
    _size = new QSlider(Qt::Horizontal);
    _size->setObjectName(QStringLiteral("welcome_overlay_size_slider"));
    // The range is set before the signal is connected: a new slider stands at 0, so this call
    // moves it to 30 and emits valueChanged. A connected handler would overwrite the overlay's
    // size and run refresh() while later widgets are still null.
    _size->setRange(int(kEditorMinTextSize * kEditorSizeSteps), int(kEditorMaxTextSize * kEditorSizeSteps));
    // A difference below half a step is rounding, not a choice. A stored size of 0.0804 shows as
    // step 80, which reads back as 0.08; the gap of 0.0004 is under 0.0005, so the finer value is
    // kept.
    connect(_size, &QSlider::valueChanged, this, [this](int value) {
        const double size = double(value) / kEditorSizeSteps;
        if (std::abs(size - _overlay.size) >= 0.5 / kEditorSizeSteps)
            setOverlay(_overlay.copyWith({.size = size}));
    });
    sizeRow->addWidget(smaller);
    sizeRow->addWidget(_size, 1);
    sizeRow->addWidget(larger);
    column->addLayout(sizeRow);
    column->addWidget(editorHelp(QStringLiteral("welcome_overlay_max_size_help")));

    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_overlay_align")));
    column->addWidget(buildAlignment());
    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_overlay_color")));
    column->addWidget(buildColours());

    auto* glow = new SwitchRow(l10n::tr(QStringLiteral("welcome_overlay_glow")));
    _glow = glow->toggle();
    _glow->setObjectName(QStringLiteral("welcome_overlay_glow"));
    // clicked comes from the user, not from setChecked(), so the update in refresh() does not come
    // back through here.
    connect(_glow, &QAbstractButton::clicked, this,
            [this](bool on) { setOverlay(_overlay.copyWith({.glow = on})); });
    column->addWidget(glow);

    column->addWidget(serverSettingsCaption(QStringLiteral("welcome_overlay_sample")));
    _sample = new QLineEdit(kEditorDefaultSample);
    _sample->setObjectName(QStringLiteral("welcome_overlay_sample"));
    _sample->setMaxLength(64);
    _sample->setPlaceholderText(l10n::tr(QStringLiteral("welcome_overlay_sample_hint")));
    // The sample name is not part of the overlay; editing it redraws the preview and changes
    // nothing that is saved.
    connect(_sample, &QLineEdit::textEdited, this, &WelcomeOverlayEditor::refresh);
    column->addWidget(_sample);
    column->addWidget(editorHelp(QStringLiteral("welcome_overlay_sample_help")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("welcome_overlay_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QPushButton(l10n::tr(QStringLiteral("save")));
    save->setObjectName(QStringLiteral("welcome_overlay_save"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* button : {cancel, save}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainScrollArea(body));
    // Must come last, because refresh() uses the picture, slider, switch and both button lists
    // without null checks.
    refresh();
}

// Each button carries its overlay value in the "align" property, which refresh() compares to find
// the current one. There is no exclusive group: clicking the current button unchecks it for a
// moment, and the refresh() that follows checks it again.
QWidget* WelcomeOverlayEditor::buildAlignment() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QStringList aligns{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
    for (const QString& align : aligns) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("welcome_overlay_align_") + align);
        button->setProperty("align", align);
        button->setFixedSize(44, 40);
        button->setIcon(editorAlignmentIcon(align, AppColors::onSurface70()));
        button->setIconSize(QSize(28, 28));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(l10n::tr(QStringLiteral("welcome_overlay_align_") + align));
        button->setAccessibleName(button->toolTip());
        connect(button, &QToolButton::clicked, this,
                [this, align] { setOverlay(_overlay.copyWith({.align = align})); });
        layout->addWidget(button);
        _alignButtons << button;
    }
    layout->addStretch(1);
    return row;
}

// Works like the alignment row, with the name kept in the "colour" property. The same name is the
// stored overlay colour, the argument of welcomeOverlayColor() and the end of the translation key,
// so a new swatch has to fit all three.
QWidget* WelcomeOverlayEditor::buildColours() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QStringList names{QStringLiteral("white"), QStringLiteral("primary"),
                            QStringLiteral("primary_light"), QStringLiteral("secondary"),
                            QStringLiteral("gold")};
    for (const QString& name : names) {
        auto* swatch = new QToolButton;
        swatch->setObjectName(QStringLiteral("welcome_overlay_color_") + name);
        swatch->setProperty("colour", name);
        swatch->setFixedSize(34, 34);
        swatch->setCheckable(true);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setToolTip(l10n::tr(QStringLiteral("welcome_color_") + name));
        swatch->setAccessibleName(swatch->toolTip());
        connect(swatch, &QToolButton::clicked, this,
                [this, name] { setOverlay(_overlay.copyWith({.color = name})); });
        layout->addWidget(swatch);
        _colourButtons << swatch;
    }
    layout->addStretch(1);
    return row;
}

// The arguments are taken by value because a coroutine's references could dangle while it is
// suspended. The editor is parented to the context's window and kept 32 pixels smaller than it: in
// a window of 800 by 600 it opens at 520 by 568.
QCoro::Task<std::optional<WelcomeOverlay>> WelcomeOverlayEditor::edit(QWidget* context, QString imageUrl,
                                                                      std::optional<WelcomeOverlay> initial,
                                                                      QString serverName) {
    auto* editor = new WelcomeOverlayEditor(std::move(imageUrl), initial, std::move(serverName),
                                            context ? context->window() : nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget* window = editor->parentWidget())
        editor->resize(std::min(520, window->width() - 32), std::min(820, window->height() - 32));
    // Read while the dialog still exists: it deletes itself as it closes.
    auto saved = std::make_shared<std::optional<WelcomeOverlay>>();
    // The shared pointer is held by both the handler and the coroutine, so the overlay outlives
    // the dialog it was read from.
    connect(editor, &QDialog::accepted, editor, [editor, saved] { *saved = editor->result(); });
    auto waiting = openDialogAndWait(editor);
    const std::optional<int> outcome = co_await waiting;
    if (outcome != QDialog::Accepted)
        co_return std::nullopt;
    co_return *saved;
}

// Changes from the controls and from drag moves come through here, so the stored overlay and what
// is shown stay in step. pointerDown() instead sets the overlay itself and refreshes once at its
// end.
void WelcomeOverlayEditor::setOverlay(const WelcomeOverlay& overlay) {
    _overlay = overlay;
    refresh();
}

// A blank field falls back to the translated placeholder name; anything else is returned as typed,
// with its outer spaces. The null check covers calls made before the field is built.
QString WelcomeOverlayEditor::sampleName() const {
    const QString typed = _sample ? _sample->text() : kEditorDefaultSample;
    return typed.trimmed().isEmpty() ? l10n::tr(QStringLiteral("welcome_overlay_username")) : typed;
}

QString WelcomeOverlayEditor::previewText() const {
    return WelcomeOverlay::render(_overlay.text, sampleName(), _serverName);
}

std::optional<QRectF> WelcomeOverlayEditor::imageBox() const {
    const QRectF drawn = _picture->pictureRect();
    if (drawn.width() <= 0 || drawn.height() <= 0 || !_picture->parentWidget())
        return std::nullopt;
    // pictureRect() is relative to the picture widget, so its offset in the panel is added. With
    // the picture widget at (20, 0), a rectangle starting at (14, 79) starts at (34, 79) here.
    return drawn.translated(_picture->mapTo(_picture->parentWidget(), QPoint()));
}

// An overlay that lacks a width or height gets the box boxFor() works out for the picture's shape.
// If no picture is laid out, a square of 1 by 1 stands in, so saving works even when the image
// failed to load.
WelcomeOverlay WelcomeOverlayEditor::result() const {
    if (_overlay.width && _overlay.height)
        return _overlay;
    const std::optional<QRectF> box = imageBox();
    return _overlay.withBox(_overlay.boxFor(box ? box->size() : QSizeF(1, 1)));
}

void WelcomeOverlayEditor::pointerDown(QPointF position, bool mouse) {
    const std::optional<QRectF> box = imageBox();
    if (!box)
        return;
    const QPointF point = position - box->topLeft();
    WelcomeOverlayHit hit = welcomeOverlayHit(_overlay, point, box->size(), mouse);
    if (!hit.mode) {
        // A press beside the box brings the box's centre under the pointer and drags it on.
        QRectF moved = _overlay.boxFor(box->size());
        // Pixels become fractions of the picture: on one drawn 420 by 210, a press at (105, 105)
        // centres the box at (0.25, 0.5).
        moved.moveCenter(QPointF(point.x() / box->width(), point.y() / box->height()));
        _overlay = _overlay.withBox(moved);
        hit = {WelcomeDragMode::move, std::nullopt};
    }
    _dragMode = hit.mode;
    _handle = hit.handle;
    // Read after the possible jump above, so the drag starts from the box as the overlay now holds
    // it. The start point stays in panel coordinates, since only differences from it are used.
    _startBox = _overlay.boxFor(box->size());
    _startPoint = position;
    refresh();
}

// Every step starts again from the box at the press and the whole displacement, so a box held
// at a limit follows again only once the pointer is back where it stopped.
void WelcomeOverlayEditor::pointerMoved(QPointF position) {
    const std::optional<QRectF> box = imageBox();
    if (!box || !_dragMode)
        return;
    // On a picture drawn 420 by 210, moving 42 pixels right and 21 down gives (0.1, 0.1). A mode
    // other than move relies on the hit test having supplied a handle too.
    const QPointF delta((position.x() - _startPoint.x()) / box->width(),
                        (position.y() - _startPoint.y()) / box->height());
    const QRectF next = *_dragMode == WelcomeDragMode::move ? _startBox.translated(delta)
                                                            : welcomeBoxResized(_startBox, *_handle, delta);
    setOverlay(_overlay.withBox(next));
}

// With the mode cleared, pointerMoved() returns early until the next press that lands while a
// picture is laid out.
void WelcomeOverlayEditor::pointerUp() {
    _dragMode.reset();
    _handle.reset();
}

// Runs the same hit test as a press, so the cursor foretells what pressing would do. Until a
// picture is laid out the panel keeps its arrow.
void WelcomeOverlayEditor::hovered(QPointF position) {
    const std::optional<QRectF> box = imageBox();
    if (!box || !_picture->parentWidget())
        return;
    const Qt::CursorShape shape =
        editorCursorFor(welcomeOverlayHit(_overlay, position - box->topLeft(), box->size(), true));
    QWidget* preview = _picture->parentWidget();
    // Moves arrive in quick succession, so the cursor is set only when its shape changes.
    if (preview->cursor().shape() != shape)
        preview->setCursor(shape);
}

// Copies the overlay into the widgets and never the other way round. It must not trigger the
// handlers that call setOverlay(), as those lead back here.
void WelcomeOverlayEditor::refresh() {
    _picture->setOverlay(_overlay, previewText(), QColor(255, 255, 255, 230));
    {
        // A stored size of 0.3 is clamped to step 250 for display. If the slider's signal got
        // through, it would write 0.25 into the overlay without the user touching anything.
        const QSignalBlocker quiet(_size);
        _size->setValue(int(std::lround(std::clamp(_overlay.size, kEditorMinTextSize, kEditorMaxTextSize) *
                                        kEditorSizeSteps)));
    }
    _glow->setChecked(_overlay.glow);
    const QColor primary = AppColors::primary();
    for (QToolButton* button : std::as_const(_alignButtons)) {
        const bool current = button->property("align").toString() == _overlay.align;
        button->setChecked(current);
        QColor fill = primary;
        fill.setAlphaF(0.25);
        button->setStyleSheet(
            current ? QStringLiteral("QToolButton { background: %1; border: 1px solid %2; "
                                     "border-radius: 8px; }")
                          .arg(editorCss(fill), editorCss(primary))
                    : QStringLiteral("QToolButton { background: transparent; border: 1px solid %1; "
                                     "border-radius: 8px; }")
                          .arg(editorCss(AppColors::divider())));
    }
    // The swatches are 34 pixels square, so a radius of 17 makes them round. The current one
    // stands out by a thicker border in another colour.
    for (QToolButton* swatch : std::as_const(_colourButtons)) {
        const QString name = swatch->property("colour").toString();
        const bool current = name == _overlay.color;
        swatch->setChecked(current);
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: %2px solid %3; "
                                             "border-radius: 17px; }")
                                  .arg(editorCss(welcomeOverlayColor(name)),
                                       current ? QStringLiteral("2") : QStringLiteral("1"),
                                       editorCss(current ? AppColors::onSurface() : AppColors::divider())));
    }
}

} // namespace belmiq

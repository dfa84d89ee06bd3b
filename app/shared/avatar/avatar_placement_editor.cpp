/*
 * Lets the user drag, zoom, turn and mirror a picture inside an avatar frame and turns the
 * accepted placement into a file. place() drives the whole run: it decodes the bytes, opens the
 * dialog, waits for it, and then returns the original animation, a baked GIF or a baked PNG.
 * Within the dialog, the stage, sliders and buttons each propose a changed placement to
 * setPlacement, which limits it, stores it and calls refresh to bring the controls and views in
 * line. The stage and previews keep no copy of the picture and read the editor's state whenever
 * they paint.
 */
#include "shared/avatar/avatar_placement_editor.h"

#include "core/api/http_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/transient_notice.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_overlay.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/dialog_outcome.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace belmiq {

namespace {

// A quarter turn's button face: an open ring whose arrow ends at the top, turning the way the
// button turns the picture.
QIcon turnIcon(bool clockwise) {
    return paintedIcon(18, [clockwise](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::onSurface(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF ring = box.adjusted(3.5, 3.5, -3.5, -3.5);
        // Angles are in sixteenths of a degree and count anticlockwise. Clockwise runs from 30 by
        // -300 to -270, the other way from 150 by 300 to 450; both end at the top, where the
        // arrowhead is drawn.
        p.drawArc(ring, (clockwise ? 30 : 150) * 16, (clockwise ? -300 : 300) * 16);
        const QPointF top(ring.center().x(), ring.top());
        // The barbs trail behind the tip: a clockwise ring moves right at the top, so they point
        // left.
        const double back = clockwise ? -3.2 : 3.2;
        p.drawLine(top, top + QPointF(back, -3.2));
        p.drawLine(top, top + QPointF(back, 3.2));
    });
}

constexpr int kMaxEditSide = 2048;
constexpr int kStageMax = 320;
constexpr qint64 kFetchTimeoutMs = 15'000;

// The corner radius is a share of the side, so the stage and the small previews show the same
// shape at different sizes.
QPainterPath framePath(const QRectF& frame, AvatarShape shape) {
    QPainterPath path;
    if (shape == AvatarShape::circle)
        path.addEllipse(frame);
    else
        path.addRoundedRect(frame, frame.width() * 0.22, frame.width() * 0.22);
    return path;
}

// The stage: the picture placed in the frame, everything outside the frame darkened.
class PlacementStage : public QWidget {
public:
    explicit PlacementStage(AvatarPlacementEditor& editor)
        : _editor(editor) {
        setObjectName(QStringLiteral("avatar_editor_stage"));
        setCursor(Qt::OpenHandCursor);
        setMinimumSize(200, 200);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Square up to 320 pixels wide; beyond that the height stays at 320 and stageRect centres the
    // square.
    int heightForWidth(int width) const override { return std::min(width, kStageMax); }
    QSize sizeHint() const override { return {kStageMax, kStageMax}; }
    bool isDragging() const { return _dragging; }

    // Where the avatar's box lies on the stage, in the stage widget's coordinates. Painting,
    // dragging and the editor's frameRect all use it, so they agree on the scale.
    QRectF frame() const {
        const double a = std::min<double>({double(width()), double(height()), double(kStageMax)});
        const QPointF origin((width() - a) / 2, 0);
        // A hat needs room above and beside the circle. On a 320 stage the frame is 198.4 wide,
        // starts 60.8 from the left and 99.2 from the top, and leaves 22.4 below. Without a hat,
        // the 26 pixel margins leave 268.
        if (_editor.hasHat())
            return QRectF(origin + QPointF(0.19 * a, 0.31 * a), QSizeF(0.62 * a, 0.62 * a));
        return QRectF(origin, QSizeF(a, a)).adjusted(26, 26, -26, -26);
    }
    QRectF stageRect() const {
        const double a = std::min<double>({double(width()), double(height()), double(kStageMax)});
        return QRectF((width() - a) / 2, 0, a, a);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF stage = stageRect();
        QPainterPath clip;
        clip.addRoundedRect(stage, 10, 10);
        painter.setClipPath(clip);
        painter.fillRect(stage, AppColors::background());
        const QRectF f = frame();
        // Drawn first because it spills over the frame; the layers after it darken the spill and
        // add the outline and hat.
        paintPlacedImage(painter, f, _editor.picture(), _editor.placement());
        const QPainterPath shape = framePath(f, _editor.shape());
        QPainterPath outside;
        // With the odd-even rule the frame counts as a hole in the stage rectangle, so only the
        // area around it is darkened.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(stage);
        outside.addPath(shape);
        painter.fillPath(outside, QColor(0, 0, 0, int(0.6 * 255)));
        if (_dragging) {
            painter.save();
            // Intersecting keeps the stage's rounded clip in force as well. The restore below
            // drops the frame clip again, since the outline and the hat reach outside the frame.
            painter.setClipPath(shape, Qt::IntersectClip);
            painter.setPen(QPen(QColor(255, 255, 255, int(0.25 * 255)), 1));
            for (int i = 1; i < 3; ++i) {
                painter.drawLine(QPointF(f.left() + f.width() * i / 3, f.top()),
                                 QPointF(f.left() + f.width() * i / 3, f.bottom()));
                painter.drawLine(QPointF(f.left(), f.top() + f.height() * i / 3),
                                 QPointF(f.right(), f.top() + f.height() * i / 3));
            }
            painter.restore();
        }
        painter.setPen(QPen(QColor(255, 255, 255, int(0.85 * 255)), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        if (_editor.hasHat())
            if (const Hat* hat = hatById(_editor.hatId()))
                paintHatFront(painter, f, *hat, _editor.hatTint());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        _dragging = true;
        // Drags are measured from the placement and pointer position at the press, not from the
        // last move.
        _start = _editor.placement();
        _focal = event->position();
        setCursor(Qt::ClosedHandCursor);
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!_dragging)
            return;
        AvatarPlacement moved = _start;
        // Pointer pixels become frame sides: 67 pixels on a 268 frame move the picture by 0.25. As
        // each move starts again from _start, a drag past the limit and back does not build up an
        // error. The max guards against dividing by zero.
        moved.offset = _start.offset + (event->position() - _focal) / std::max(1.0, frame().width());
        _editor.setPlacement(moved);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        _dragging = false;
        setCursor(Qt::OpenHandCursor);
        update();
    }
    void wheelEvent(QWheelEvent* event) override {
        AvatarPlacement zoomed = _editor.placement();
        // One usual wheel notch of 120 multiplies the zoom by about 1.2, and a notch back undoes
        // it. The offset is left alone, so the picture grows around its own centre until
        // setPlacement has to shift it.
        zoomed.zoom *= std::pow(1.0015, event->angleDelta().y());
        _editor.setPlacement(zoomed);
        // Keeps the scroll area around the stage from scrolling with the same wheel turn.
        event->accept();
    }

private:
    AvatarPlacementEditor& _editor;
    bool _dragging = false;
    AvatarPlacement _start;
    QPointF _focal;
};

// One preview: the placed picture clipped to the frame, with the hat around it.
class PlacementPreview : public QWidget {
public:
    PlacementPreview(AvatarPlacementEditor& editor, int size)
        : _editor(editor)
        , _size(size) {
        // Reads the hat while being constructed, so the editor's options must be set by then; the
        // widget's size stays fixed afterwards. With a hat, size 72 gives a widget of 108 x 112,
        // without one 72 x 72.
        const int room = _editor.hasHat() ? int(std::ceil(0.55 * size)) : 0;
        setFixedSize(size + (room ? size / 2 : 0), size + room);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred at the bottom, which leaves the extra height above the picture for the hat.
        const QRectF box((width() - _size) / 2.0, height() - _size, _size, _size);
        const Hat* hat = _editor.hasHat() ? hatById(_editor.hatId()) : nullptr;
        // The hat's back goes under the picture and its front over it. Both are painted outside
        // the save and restore pair, so the frame's clip does not cut them.
        if (hat)
            paintHatBack(painter, box, *hat, _editor.hatTint());
        painter.save();
        painter.setClipPath(framePath(box, _editor.shape()));
        paintPlacedImage(painter, box, _editor.picture(), _editor.placement());
        painter.restore();
        if (hat)
            paintHatFront(painter, box, *hat, _editor.hatTint());
    }

private:
    AvatarPlacementEditor& _editor;
    int _size;
};

QLabel* editorSectionLabel(const QString& text) {
    auto* label = new QLabel(text.toUpper());
    QFont font = appFont(12);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    return label;
}

// Created on the first fetch and then shared by later ones until the program ends.
HttpClient& avatarHttpClient() {
    static const std::unique_ptr<HttpClient> client = createHttpClient();
    return *client;
}

} // namespace

// Applies the same bounds as the GIF bake, so a picture that opens in the editor is not turned
// away later for its byte or pixel count.
std::optional<DecodedPicture> decodeForPlacement(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const std::optional<QSize> bounded = boundedPictureSize(reader, bytes.size());
    if (!bounded)
        return std::nullopt;
    const QSize size = *bounded;
    const int longer = std::max(size.width(), size.height());
    // Limits what the editor repaints on each drag: 4000 x 3000 is read as 2048 x 1536. Placements
    // are in frame sides and relative zoom, so one chosen on the smaller picture also fits the
    // full-size animation.
    if (longer > kMaxEditSide) {
        const double scale = double(kMaxEditSide) / longer;
        reader.setScaledSize(
            QSize(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))));
    }
    DecodedPicture decoded;
    // A format that cannot tell its frame count reports 0 and is treated as a still picture.
    decoded.animated = reader.supportsAnimation() && reader.imageCount() > 1;
    decoded.frame = reader.read();
    if (decoded.frame.isNull())
        return std::nullopt;
    return decoded;
}

// Any failure, be it a bad address, another status than 200, an empty body or an exception, gives
// none, so the caller cannot tell them apart. The url is taken by value because the coroutine
// outlives the call expression.
QCoro::Task<std::optional<QByteArray>> fetchAvatarBytes(QString url) {
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != u"https" && address.scheme() != u"http"))
        co_return std::nullopt;
    try {
        // No credentials at all: avatar pictures are public, and the address may name any host.
        HttpRequest request{"GET", address, {}, std::nullopt, std::nullopt};
        HttpResponse response = co_await avatarHttpClient().send(std::move(request), kFetchTimeoutMs);
        if (response.status != 200 || response.body.isEmpty())
            co_return std::nullopt;
        co_return response.body;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

double AvatarPlacementEditor::rotationForSlider(int degrees) {
    // One degree either side snaps to upright. The exact 0.0 matters because isIdentity compares
    // without tolerance.
    return std::abs(degrees) < 2 ? 0.0 : degrees * M_PI / 180.0;
}

// Brings an angle into the range above -180 up to and including 180 degrees, which the slider can
// show. A right turn from 180 gives 270 and becomes -90. fmod keeps the sign of its input, hence
// the step that lifts negative results first.
double AvatarPlacementEditor::wrapRotation(double radians) {
    double degrees = std::fmod(radians * 180.0 / M_PI, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    if (degrees > 180.0)
        degrees -= 360.0;
    return degrees * M_PI / 180.0;
}

AvatarPlacementEditor::AvatarPlacementEditor(QImage picture, Options options, QWidget* parent)
    : QDialog(parent)
    , _picture(std::move(picture))
    , _options(std::move(options)) {
    setObjectName(QStringLiteral("avatar_placement_editor"));
    setWindowTitle(_options.title.value_or(l10n::tr(QStringLiteral("avatar_editor_title"))));
    setMaximumWidth(460);
    setStyleSheet(QStringLiteral("QDialog#avatar_placement_editor { background: %1; }")
                      .arg(AppColors::panelBackground().name()));
    // From here on _placement holds only results of legal(); later changes go through
    // setPlacement, which applies it too.
    _placement = AvatarPlacement().legal(_picture.size(), _options.shape);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto* body = new QWidget;
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* title = new QLabel(windowTitle());
    QFont titleFont = appFont(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface().name()));
    column->addWidget(title);
    auto* hint = new QLabel(l10n::tr(QStringLiteral("avatar_editor_hint")));
    hint->setWordWrap(true);
    hint->setFont(appFont(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(hint);
    _stage = new PlacementStage(*this);
    column->addWidget(_stage);

    auto* previews = new QHBoxLayout;
    previews->addStretch();
    for (const int size : {72, 40, 24}) {
        auto* preview = new PlacementPreview(*this, size);
        preview->setObjectName(QStringLiteral("avatar_editor_preview_%1").arg(size));
        _previews.append(preview);
        // The hat room lies above each picture, so aligning the widgets at the bottom puts the
        // three avatars on one line.
        previews->addWidget(preview, 0, Qt::AlignBottom);
    }
    previews->addStretch();
    column->addLayout(previews);

    column->addWidget(editorSectionLabel(l10n::tr(QStringLiteral("avatar_editor_zoom"))));
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setDirection(QBoxLayout::LeftToRight);
    const auto zoomMark = [](const char* text) {
        auto* mark = new QLabel(QString::fromUtf8(text));
        mark->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        return mark;
    };
    zoomRow->addWidget(zoomMark("−"));
    _zoom = new QSlider(Qt::Horizontal);
    _zoom->setObjectName(QStringLiteral("avatar_editor_zoom"));
    _zoom->setLayoutDirection(Qt::LeftToRight);
    _zoom->setRange(0, 1000);
    connect(_zoom, &QSlider::valueChanged, this, [this](int value) {
        // The slider runs evenly from the least zoom to the greatest. For a circle that is 1 to 6,
        // so 500 means 3.5; for a square turned by 45 degrees the low end is about 1.414.
        // refresh() inverts this formula, so the two must change together.
        const double m = _placement.minZoomFor(_options.shape);
        // The least zoom does not exceed about 1.42, so this is kMaxZoom in practice. The other
        // term keeps the span above zero, which refresh() divides by, should the maximum ever be
        // lowered.
        const double top = std::max(m + 0.01, AvatarPlacement::kMaxZoom);
        AvatarPlacement zoomed = _placement;
        zoomed.zoom = m + (top - m) * value / 1000.0;
        setPlacement(zoomed);
    });
    zoomRow->addWidget(_zoom, 1);
    zoomRow->addWidget(zoomMark("+"));
    column->addLayout(zoomRow);

    _rotationLabel = editorSectionLabel(QString());
    column->addWidget(_rotationLabel);
    auto* rotateRow = new QHBoxLayout;
    rotateRow->setDirection(QBoxLayout::LeftToRight);
    auto* left = new QPushButton(turnIcon(false), QString());
    left->setObjectName(QStringLiteral("avatar_editor_turn_left"));
    auto* right = new QPushButton(turnIcon(true), QString());
    right->setObjectName(QStringLiteral("avatar_editor_turn_right"));
    _rotation = new QSlider(Qt::Horizontal);
    _rotation->setObjectName(QStringLiteral("avatar_editor_rotation"));
    _rotation->setLayoutDirection(Qt::LeftToRight);
    _rotation->setRange(-180, 180);
    const auto turn = [this](double degrees) {
        AvatarPlacement turned = _placement;
        // Adds to the current angle rather than jumping to a multiple of 90, so a fine tilt of 10
        // degrees becomes 100.
        turned.rotation = wrapRotation(_placement.rotation + degrees * M_PI / 180.0);
        setPlacement(turned);
    };
    connect(left, &QPushButton::clicked, this, [turn] { turn(-90); });
    connect(right, &QPushButton::clicked, this, [turn] { turn(90); });
    connect(_rotation, &QSlider::valueChanged, this, [this](int degrees) {
        AvatarPlacement turned = _placement;
        // Only the angle is proposed here; if a turned square needs more zoom or another offset,
        // setPlacement supplies it.
        turned.rotation = rotationForSlider(degrees);
        setPlacement(turned);
    });
    rotateRow->addWidget(left);
    rotateRow->addWidget(_rotation, 1);
    rotateRow->addWidget(right);
    column->addLayout(rotateRow);

    auto* buttons = new QHBoxLayout;
    auto* flip = new QPushButton(l10n::tr(QStringLiteral("avatar_editor_flip")));
    flip->setObjectName(QStringLiteral("avatar_editor_flip"));
    connect(flip, &QPushButton::clicked, this, [this] {
        AvatarPlacement flipped = _placement;
        flipped.flipX = !flipped.flipX;
        setPlacement(flipped);
    });
    _reset = new QPushButton(l10n::tr(QStringLiteral("avatar_editor_reset")));
    _reset->setObjectName(QStringLiteral("avatar_editor_reset"));
    // The default placement is legal for any picture with a size, so this ends at identity, and
    // refresh() then disables the button.
    connect(_reset, &QPushButton::clicked, this, [this] { setPlacement(AvatarPlacement()); });
    buttons->addWidget(flip);
    buttons->addWidget(_reset);
    column->addLayout(buttons);

    // The options are read once, while the dialog is built, so animated has to be known before the
    // constructor runs.
    if (_options.animated) {
        const bool pass = _options.animationNeedsPass;
        auto* note = new QLabel(l10n::tr(pass ? QStringLiteral("avatar_editor_animated_pass")
                                              : QStringLiteral("avatar_editor_animated_kept")));
        note->setObjectName(QStringLiteral("avatar_editor_animated_note"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: %1;")
                                .arg((pass ? AppColors::goldText() : AppColors::textSecondary()).name()));
        column->addWidget(note);
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("avatar_editor_cancel"));
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; }")
                              .arg(AppColors::textSecondary().name()));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QPushButton(l10n::tr(QStringLiteral("save")));
    save->setObjectName(QStringLiteral("avatar_editor_save"));
    save->setDefault(true);
    save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 6px 16px; }")
            .arg(AppColors::primary().name()));
    // Saving only closes the dialog with Accepted. The baking happens in place() after the wait.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    // Has to come last: it touches the sliders, the label, the reset button, the stage and the
    // previews, which must all exist by now.
    refresh();
}

// Hats are shown on circular avatars only, and an empty id counts as no hat. Callers rely on this
// check before they read hatId().
bool AvatarPlacementEditor::hasHat() const {
    return _options.hatId && !_options.hatId->isEmpty() && _options.shape == AvatarShape::circle;
}

QRectF AvatarPlacementEditor::frameRect() const {
    // The cast holds because the constructor assigns a PlacementStage to _stage.
    return static_cast<PlacementStage*>(_stage)->frame();
}

// The one gate for changes from the stage, sliders and buttons. On a square, turning to 45 degrees
// at zoom 1 raises the zoom to about 1.414; turning back leaves it there, as that is still legal.
// The comparison uses the limited value, so pushing against a limit causes no repaint.
void AvatarPlacementEditor::setPlacement(const AvatarPlacement& placement) {
    const AvatarPlacement legal = placement.legal(_picture.size(), _options.shape);
    if (legal == _placement)
        return;
    _placement = legal;
    refresh();
}

void AvatarPlacementEditor::refresh() {
    const double m = _placement.minZoomFor(_options.shape);
    const double top = std::max(m + 0.01, AvatarPlacement::kMaxZoom);
    {
        // Without the blocker, setValue would report a change and feed the rounded slider position
        // back as a new zoom: 1.197 shows as 39, which would turn into 1.195.
        QSignalBlocker block(_zoom);
        _zoom->setValue(int(std::lround((std::clamp(_placement.zoom, m, 6.0) - m) / (top - m) * 1000)));
    }
    const int degrees = int(std::lround(_placement.rotation * 180.0 / M_PI));
    {
        // Blocked for the same reason: the slider knows whole degrees only and would round the
        // stored angle.
        QSignalBlocker block(_rotation);
        _rotation->setValue(std::clamp(degrees, -180, 180));
    }
    _rotationLabel->setText(
        (l10n::tr(QStringLiteral("avatar_editor_rotate")) + QStringLiteral("  %1°").arg(degrees)).toUpper());
    _reset->setEnabled(!_placement.isIdentity());
    _stage->update();
    for (QWidget* preview : _previews)
        preview->update();
}

// Runs across several waits, during which the parent may be destroyed. The arguments are therefore
// taken by value, and the parent is watched through a QPointer that is checked again after the
// dialog.
QCoro::Task<std::optional<PlacedAvatarFile>> AvatarPlacementEditor::place(QWidget* parent, QByteArray bytes,
                                                                          std::optional<QString> mimeType,
                                                                          QString fileName, Options options) {
    QPointer<QWidget> caller(parent);
    std::optional<DecodedPicture> decoded = decodeForPlacement(bytes);
    if (!decoded) {
        // Refused rather than uploaded: the server could not show what we cannot decode.
        showTransientNotice(l10n::tr(QStringLiteral("image_load_failed")));
        co_return std::nullopt;
    }
    // A null parent also ends here, after the decoding but before a dialog is built.
    if (!caller)
        co_return std::nullopt;
    // Whatever the caller put in animated is replaced by what the bytes turned out to be.
    options.animated = decoded->animated;
    auto* editor = new AvatarPlacementEditor(std::move(decoded->frame), options, parent);
    decoded.reset();
    editor->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AvatarPlacementEditor> alive(editor);
    // The placement outlives the dialog, which deletes itself when it closes.
    auto placed = std::make_shared<std::optional<AvatarPlacement>>();
    // The picture is kept for the still bake, which runs once the editor may be gone. QImage
    // shares its pixels, so this copies no image data.
    auto picture = std::make_shared<QImage>(editor->picture());
    connect(editor, &QDialog::accepted, editor, [editor, placed] { *placed = editor->placement(); });
    const std::optional<int> result = co_await openDialogAndWait(editor, OutsideClick::closes);
    // placed is filled by the accepted signal alone, so a dialog that was cancelled, closed or
    // destroyed gives none.
    if (!result || *result != QDialog::Accepted || !*placed || !caller)
        co_return std::nullopt;
    const AvatarPlacement placement = **placed;
    // An untouched animation goes back byte for byte with its own type and name, which spares it
    // the palette reduction and the frame limit. A still picture is baked even when its placement
    // is untouched.
    if (options.animated && placement.isIdentity())
        co_return PlacedAvatarFile{bytes, mimeType, fileName};
    if (options.animated) {
        // The notice belongs to the caller's widget, which may be destroyed during the bake and
        // take it along. The QPointer is then null, and deleting null does nothing.
        QPointer<QDialog> working = new QDialog(caller);
        working->setObjectName(QStringLiteral("avatar_editor_working"));
        working->setModal(true);
        auto* row = new QHBoxLayout(working);
        row->addWidget(new BusyRing(20));
        row->addWidget(new QLabel(l10n::tr(QStringLiteral("avatar_editor_animating"))));
        working->show();
        // Bakes from the original bytes, not from the editor's picture, which is a single and
        // possibly reduced frame.
        std::optional<QByteArray> gif = co_await bakeAnimatedAvatar(bytes, placement);
        delete working;
        // When no GIF could be made or none was small enough, control falls through to the still
        // PNG of the first frame.
        if (gif)
            co_return PlacedAvatarFile{*gif, QStringLiteral("image/gif"), QStringLiteral("avatar.gif")};
    }
    co_return PlacedAvatarFile{bakeAvatar(*picture, placement), QStringLiteral("image/png"),
                               QStringLiteral("avatar.png")};
}

} // namespace belmiq

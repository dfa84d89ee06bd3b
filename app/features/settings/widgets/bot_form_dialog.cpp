/*
 * Edits a copy of a bot draft in a scrolling form and hands back the edited copy when the form is
 * accepted. The texts and the public switch stay in their widgets until result() reads them, while
 * the icon URL and the permission bits are written into _draft as they change. Picked and dropped
 * icons both pass through runUpload(), which sets _uploading and the error text, and refreshIcon()
 * carries that state to the icon and the note below it. ask() wraps all this into one awaitable
 * call.
 */
#include "features/settings/widgets/bot_form_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "shared/widgets/bot_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Caption style shared by the form's fields and permission groups. Plain text keeps a group name
// from being read as markup.
QLabel* botFormLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

// The height follows the font: with a line spacing of 16, three lines give 3 * 16 + 18 = 66
// pixels. Tab moves on to the next field instead of being typed into the text.
QPlainTextEdit* botFormTextArea(const QString& objectName, const QString& text, int lines) {
    auto* area = new QPlainTextEdit(text);
    area->setObjectName(objectName);
    area->setTabChangesFocus(true);
    area->setFixedHeight(lines * area->fontMetrics().lineSpacing() + 18);
    return area;
}

} // namespace

// The 64 px circle of the form's icon row: a turning ring while an upload runs, else the icon
// (the robot where it does not load), else an add-a-picture mark. Pressing it picks a picture.
class BotFormIcon : public QAbstractButton {
public:
    BotFormIcon() {
        setObjectName(QStringLiteral("bot_form_pick_avatar"));
        setFixedSize(kSide, kSide);
        setCursor(Qt::PointingHandCursor);
        setToolTip(l10n::tr(QStringLiteral("bot_avatar_hint")));
        // The ring copies the button's rect(), so the fixed size has to be set before this. It is
        // hidden explicitly because a child widget would otherwise appear together with its
        // parent.
        _ring = new BusyRing(24, 2, this);
        _ring->setGeometry(rect());
        _ring->hide();
        // The image may arrive long after the first paint, so the store's signals trigger a
        // repaint. Their arguments are ignored, which means that any image finishing repaints the
        // icon, not just its own. qOverload picks the update() without parameters.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
        connect(&ImageStore::instance(), &ImageStore::imageFailed, this, qOverload<>(&QWidget::update));
    }

    // The URL is trimmed, so one made of spaces counts as no icon and gives the add-a-picture
    // mark. The ring is a child widget with its own visibility, and the rest follows in the
    // repaint.
    void showIcon(const QString& url, bool uploading) {
        _url = url.trimmed();
        _uploading = uploading;
        _ring->setVisible(uploading);
        setAccessibleName(_url);
        update();
    }

protected:
    // There are three cases: a URL and no upload paints the avatar, an upload paints just the
    // plain disc under the ring, and neither paints the disc with the add-a-picture mark. An
    // upload wins over an existing URL, so the old icon is not seen behind the ring.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const BotAvatarLook look{kSide, kSide / 2.0, true, {}};
        if (!_uploading && !_url.isEmpty()) {
            paintBotAvatar(painter, box, look, _url);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look.background());
            painter.drawEllipse(box);
            if (!_uploading)
                paintAddPicture(painter, box, look.glyph());
        }
        if (underMouse() && isEnabled()) {
            painter.setPen(QPen(AppColors::primary(), 2));
            painter.setBrush(Qt::NoBrush);
            // A 2 pixel pen reaches 1 pixel to each side of its path. Moving the outline in by 1
            // keeps all of it inside the 64 pixel widget, where it would otherwise be clipped at
            // the edges.
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
    }
    // The hover outline depends on underMouse(), so entering and leaving both have to ask for a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    static constexpr int kSide = 64;

    // A framed picture with a plus at its corner.
    static void paintAddPicture(QPainter& painter, const QRectF& box, const QColor& color) {
        // All positions derive from the box. At 64 pixels the side is 25.6, and the frame is 25.6
        // by 20.48 around the centre (32, 32), running from (19.2, 21.76) to (44.8, 42.24).
        const double side = box.width() * 0.4;
        const QRectF frame(box.center().x() - side / 2, box.center().y() - side * 0.4, side, side * 0.8);
        QPen pen(color, 2);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 3, 3);
        // Five points draw two peaks with a dip between them, the left peak being the higher. At
        // 64 pixels they stand at y of about 31.5 and 34, and the line starts and ends 3 pixels in
        // from the frame's lower corners.
        const QPointF hills[] = {{frame.left() + 3, frame.bottom() - 3},
                                 {frame.left() + side * 0.38, frame.top() + side * 0.38},
                                 {frame.left() + side * 0.6, frame.bottom() - side * 0.22},
                                 {frame.left() + side * 0.74, frame.top() + side * 0.48},
                                 {frame.right() - 3, frame.bottom() - 3}};
        painter.drawPolyline(hills, 5);
        // The plus is painted last so that its disc covers the frame's upper right corner. The
        // white strokes span 7 of the disc's 14 pixels.
        const QPointF plus(frame.right(), frame.top());
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(plus, 7, 7);
        painter.setPen(QPen(QColor(Qt::white), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(plus - QPointF(3.5, 0), plus + QPointF(3.5, 0));
        painter.drawLine(plus - QPointF(0, 3.5), plus + QPointF(0, 3.5));
    }

    QString _url;
    bool _uploading = false;
    BusyRing* _ring;
};

BotFormDialog::BotFormDialog(BotDraft draft, BotIconUploads uploads, QWidget* parent)
    : QDialog(parent)
    , _draft(std::move(draft))
    , _uploads(std::move(uploads)) {
    setObjectName(QStringLiteral("bot_form_dialog"));
    setModal(true);
    // The name the form opens with decides between editing and creating, once, for both the title
    // and the submit button. Typing or clearing the name later does not change the mode.
    const bool editing = !_draft.name.isEmpty();
    const QString titleText = l10n::tr(editing ? QStringLiteral("edit") : QStringLiteral("bot_create"));
    setWindowTitle(titleText);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(6);
    column->addWidget(botFormLabel(l10n::tr(QStringLiteral("bot_name_label"))));
    _name = new QLineEdit(_draft.name);
    _name->setObjectName(QStringLiteral("bot_form_name"));
    column->addWidget(_name);
    column->addSpacing(6);
    column->addWidget(botFormLabel(l10n::tr(QStringLiteral("bot_description_label"))));
    _description = botFormTextArea(QStringLiteral("bot_form_description"), _draft.description, 3);
    column->addWidget(_description);
    column->addSpacing(6);
    column->addWidget(botFormLabel(l10n::tr(QStringLiteral("bot_usage_label"))));
    _usage = botFormTextArea(QStringLiteral("bot_form_usage"), _draft.usage, 2);
    column->addWidget(_usage);
    auto* usageHint = new QLabel(l10n::tr(QStringLiteral("bot_usage_hint")));
    usageHint->setWordWrap(true);
    usageHint->setFont(appFont(12));
    usageHint->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textTertiary().name(QColor::HexArgb)));
    column->addWidget(usageHint);
    column->addSpacing(10);
    column->addWidget(iconRow());
    column->addSpacing(6);
    auto* listed = new SwitchRow(l10n::tr(QStringLiteral("bot_public_label")),
                                 l10n::tr(QStringLiteral("bot_public_hint")));
    _public = listed->toggle();
    _public->setObjectName(QStringLiteral("bot_form_public"));
    _public->setChecked(_draft.isPublic);
    column->addWidget(listed);
    column->addSpacing(6);
    column->addWidget(permissionSection());
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* title = new QLabel(titleText);
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    outer->addWidget(title);
    // Only the fields scroll. The title and the buttons sit in the outer layout and stay in view
    // when the permission list is long.
    QScrollArea* scroll = plainScrollArea(content);
    scroll->setFixedWidth(420);
    scroll->setMinimumHeight(420);
    outer->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bot_form_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // The buttons are wired directly to reject and accept, as the button box's own accepted and
    // rejected signals are not connected here.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _submit = buttons->addButton(l10n::tr(editing ? QStringLiteral("save") : QStringLiteral("create")),
                                 QDialogButtonBox::AcceptRole);
    _submit->setObjectName(QStringLiteral("bot_form_submit"));
    _submit->setCursor(Qt::PointingHandCursor);
    connect(_submit, &QPushButton::clicked, this, &QDialog::accept);
    // Submitting is possible only while the trimmed name has text, so "  " keeps the button
    // disabled. The extra call below sets the starting state, since textChanged does not fire for
    // the text the field was created with.
    const auto follow = [this] { _submit->setEnabled(!_name->text().trimmed().isEmpty()); };
    connect(_name, &QLineEdit::textChanged, this, follow);
    follow();
    outer->addWidget(buttons);
    _name->setFocus();
}

// Builds the icon row and returns the drop zone around it, so the caller has to lay out the
// returned widget and not the inner row. refreshIcon() comes last because it needs both _icon and
// _iconNote.
QWidget* BotFormDialog::iconRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(14);
    _icon = new BotFormIcon;
    // Clicks during an upload are ignored here, because runUpload() itself does not check whether
    // another one is running.
    connect(_icon, &QAbstractButton::clicked, this, [this] {
        if (!_uploading)
            spawn(runUpload([this] { return _uploads.pick(this); }), this,
                  QStringLiteral("picking a bot icon"));
    });
    line->addWidget(_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    texts->addWidget(botFormLabel(l10n::tr(QStringLiteral("bot_avatar_label"))));
    _iconNote = new QLabel;
    _iconNote->setObjectName(QStringLiteral("bot_form_avatar_note"));
    _iconNote->setTextFormat(Qt::PlainText);
    _iconNote->setWordWrap(true);
    _iconNote->setFont(appFont(12));
    texts->addWidget(_iconNote);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    auto* drop = new UploadDropZone(row, l10n::tr(QStringLiteral("drop_bot_avatar")),
                                    [this](const QList<DroppedFile>& files) { takeDropped(files); });
    drop->setObjectName(QStringLiteral("bot_form_avatar_drop"));
    refreshIcon();
    return drop;
}

// Takes the first of the dropped files and ignores the rest, as a bot has one icon. The file is
// copied into the lambda because the list is just a reference that need not outlive this call.
void BotFormDialog::takeDropped(const QList<DroppedFile>& files) {
    if (files.isEmpty() || _uploading)
        return;
    spawn(runUpload([this, file = files.first()] { return _uploads.drop(this, file); }), this,
          QStringLiteral("uploading a dropped bot icon"));
}

// The upload function is a by-value parameter, so the coroutine keeps it and whatever it captured,
// such as the dropped file, alive across the suspension. Callers check _uploading first, and it is
// set here before the first co_await, so the next click or drop already sees it.
QCoro::Task<> BotFormDialog::runUpload(std::function<QCoro::Task<std::optional<QString>>()> upload) {
    StillShown shown(this);
    _uploading = true;
    _iconError.reset();
    refreshIcon();
    std::optional<QString> url;
    std::optional<QString> error;
    try {
        // Both the call and the await are inside the try, so an exception from starting the upload
        // ends in the same error text as one from its later course.
        auto uploading = upload();
        url = co_await std::move(uploading);
    } catch (const std::exception&) {
        error = l10n::tr(QStringLiteral("upload_failed"));
    }
    // The form can be closed while the upload runs. No member may be touched after the await until
    // this check has passed.
    if (!shown)
        co_return;
    _uploading = false;
    _iconError = error;
    // A cancelled upload gives no URL and a failed one leaves it unset, so in both cases the
    // previous icon stays. They differ in _iconError, which only the failure fills.
    if (url && !url->isEmpty())
        _draft.iconUrl = *url;
    refreshIcon();
}

// Call this after each change to _draft.iconUrl, _uploading or _iconError, as nothing else updates
// the row. An error replaces the hint and stays until the next upload clears it.
void BotFormDialog::refreshIcon() {
    _icon->showIcon(_draft.iconUrl, _uploading);
    _iconNote->setText(_iconError.value_or(l10n::tr(QStringLiteral("bot_avatar_hint"))));
    _iconNote->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg((_iconError ? AppColors::danger() : AppColors::textSecondary()).name(QColor::HexArgb)));
}

QWidget* BotFormDialog::permissionSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(botFormLabel(l10n::tr(QStringLiteral("bot_requested_permissions_label"))));
    auto* hint = new QLabel(l10n::tr(QStringLiteral("bot_requested_permissions_hint")));
    hint->setWordWrap(true);
    hint->setFont(appFont(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    column->addWidget(hint);
    // Groups in the order of their first row, rows in table order within each.
    QStringList groups;
    for (const PermissionInfo& row : serverPermissionTable())
        if (!groups.contains(row.group))
            groups << row.group;
    // The table is walked once per group, so rows need not be stored next to their group. With
    // rows of groups A, B, A, the first and third appear under A and the second under B.
    for (const QString& group : groups) {
        column->addSpacing(8);
        column->addWidget(botFormLabel(group.toUpper()));
        for (const PermissionInfo& row : serverPermissionTable()) {
            if (row.group != group)
                continue;
            auto* line = new SwitchRow(row.name);
            line->toggle()->setObjectName(QStringLiteral("bot_form_perm_") + QString::number(row.bit));
            // row.bit is a mask, not a position: with requested permissions 5, the rows with masks
            // 1 and 4 start switched on and the one with mask 2 off.
            line->toggle()->setChecked((_draft.requestedPermissions & row.bit) != 0);
            // Connected after setChecked, so setting the starting value does not run the handler.
            // Switching mask 4 off turns 5 into 1, and switching it on again gives 5.
            connect(line->toggle(), &QAbstractButton::toggled, this, [this, bit = row.bit](bool on) {
                _draft.requestedPermissions =
                    on ? (_draft.requestedPermissions | bit) : (_draft.requestedPermissions & ~bit);
            });
            column->addWidget(line);
        }
    }
    return section;
}

// Starts from _draft, which already holds the current icon and permissions, and replaces what is
// still in the widgets. Draft fields that the form does not show pass through unchanged. It alters
// nothing, so it can be called repeatedly.
BotDraft BotFormDialog::result() const {
    BotDraft draft = _draft;
    draft.name = _name->text().trimmed();
    draft.description = _description->toPlainText().trimmed();
    draft.usage = _usage->toPlainText().trimmed();
    draft.iconUrl = _draft.iconUrl.trimmed();
    draft.isPublic = _public->isChecked();
    return draft;
}

QCoro::Task<std::optional<BotDraft>> BotFormDialog::ask(QWidget* parent, BotDraft draft,
                                                        BotIconUploads uploads) {
    // The result is read from the living form through the callback. Unlike the credentials dialog,
    // this one may be dismissed by a click outside.
    return askAccepted<BotDraft>(
        new BotFormDialog(std::move(draft), std::move(uploads), parent),
        [](BotFormDialog& form) { return form.result(); }, OutsideClick::closes);
}

} // namespace belmiq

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
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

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

QPlainTextEdit* botFormTextArea(const QString& objectName, const QString& text, int lines) {
    auto* area = new QPlainTextEdit(text);
    area->setObjectName(objectName);
    area->setTabChangesFocus(true);
    area->setFixedHeight(lines * area->fontMetrics().lineSpacing() + 18);
    return area;
}

constexpr int kIconSide = 64;

// The bot's icon as a circle: a spinner while it uploads, the picture (the robot when it does not
// load), or an add-photo mark before there is one. A click asks for a picture.
class BotFormIcon : public QWidget {
public:
    BotFormIcon(std::function<QString()> url, std::function<bool()> uploading, QWidget* parent = nullptr)
        : QWidget(parent)
        , _url(std::move(url))
        , _uploading(std::move(uploading))
        , _spinner(new BusyRing(22, 2, this)) {
        setObjectName(QStringLiteral("bot_form_pick_avatar"));
        setFixedSize(kIconSide, kIconSide);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(l10n::tr(QStringLiteral("bot_avatar_label")));
        _spinner->move((kIconSide - _spinner->width()) / 2, (kIconSide - _spinner->height()) / 2);
        _spinner->hide();
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }
    std::function<void()> onTap;

    void refresh() {
        _spinner->setVisible(_uploading());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, kIconSide, kIconSide);
        const QString url = _url();
        if (_uploading() || url.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::inputFill());
            painter.drawEllipse(box);
            if (!_uploading())
                paintHomeIcon(painter, HomeIcon::add, box.adjusted(20, 20, -20, -20),
                              AppColors::textSecondary());
            return;
        }
        paintBotAvatar(painter, box, BotAvatarLook{kIconSide, kIconSide / 2.0, true, {}}, url);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    std::function<QString()> _url;
    std::function<bool()> _uploading;
    BusyRing* _spinner;
};

} // namespace

BotFormDialog::BotFormDialog(BotDraft draft, BotIconActions icon, QWidget* parent)
    : QDialog(parent)
    , _draft(std::move(draft))
    , _iconActions(std::move(icon)) {
    setObjectName(QStringLiteral("bot_form_dialog"));
    setModal(true);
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
    column->addSpacing(6);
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
    QScrollArea* scroll = plainScrollArea(content);
    scroll->setFixedWidth(420);
    scroll->setMinimumHeight(420);
    outer->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bot_form_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _submit = buttons->addButton(l10n::tr(editing ? QStringLiteral("save") : QStringLiteral("create")),
                                 QDialogButtonBox::AcceptRole);
    _submit->setObjectName(QStringLiteral("bot_form_submit"));
    _submit->setCursor(Qt::PointingHandCursor);
    connect(_submit, &QPushButton::clicked, this, &QDialog::accept);
    const auto follow = [this] { _submit->setEnabled(!_name->text().trimmed().isEmpty()); };
    connect(_name, &QLineEdit::textChanged, this, follow);
    follow();
    outer->addWidget(buttons);
    _name->setFocus();
}

QWidget* BotFormDialog::iconRow() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(14);
    auto* icon = new BotFormIcon([this] { return _draft.iconUrl.trimmed(); }, [this] { return _uploading; });
    icon->onTap = [this] {
        if (!_uploading && _iconActions.pick)
            spawn(setIcon(_iconActions.pick), this, QStringLiteral("picking a bot icon"));
    };
    _icon = icon;
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(botFormLabel(l10n::tr(QStringLiteral("bot_avatar_label"))));
    _iconNote = new QLabel;
    _iconNote->setObjectName(QStringLiteral("bot_form_avatar_note"));
    _iconNote->setWordWrap(true);
    _iconNote->setFont(appFont(12));
    texts->addWidget(_iconNote);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    auto* zone = new UploadDropZone(
        row, l10n::tr(QStringLiteral("drop_bot_avatar")), [this](const QList<DroppedFile>& files) {
            if (files.isEmpty() || _uploading || !_iconActions.drop)
                return;
            spawn(setIcon([drop = _iconActions.drop, file = files.first()] { return drop(file); }), this,
                  QStringLiteral("taking a dropped bot icon"));
        });
    zone->setObjectName(QStringLiteral("bot_form_avatar_drop"));
    showIconState();
    return zone;
}

QCoro::Task<> BotFormDialog::setIcon(std::function<QCoro::Task<std::optional<QString>>()> upload) {
    QPointer<BotFormDialog> self(this);
    _uploading = true;
    _iconError.reset();
    showIconState();
    std::optional<QString> url;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QString>> uploading = upload();
        url = co_await std::move(uploading);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return;
    _uploading = false;
    if (failed)
        _iconError = l10n::tr(QStringLiteral("upload_failed"));
    if (url && !url->isEmpty())
        _draft.iconUrl = *url;
    showIconState();
}

void BotFormDialog::showIconState() {
    static_cast<BotFormIcon*>(_icon)->refresh();
    _iconNote->setText(_iconError.value_or(l10n::tr(QStringLiteral("bot_avatar_hint"))));
    _iconNote->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg((_iconError ? AppColors::statusText(AppColors::danger()) : AppColors::textSecondary())
                     .name(QColor::HexArgb)));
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
    for (const QString& group : groups) {
        column->addSpacing(8);
        column->addWidget(botFormLabel(group.toUpper()));
        for (const PermissionInfo& row : serverPermissionTable()) {
            if (row.group != group)
                continue;
            auto* line = new SwitchRow(row.name);
            line->toggle()->setObjectName(QStringLiteral("bot_form_perm_") + QString::number(row.bit));
            line->toggle()->setChecked((_draft.requestedPermissions & row.bit) != 0);
            connect(line->toggle(), &QAbstractButton::toggled, this, [this, bit = row.bit](bool on) {
                _draft.requestedPermissions =
                    on ? (_draft.requestedPermissions | bit) : (_draft.requestedPermissions & ~bit);
            });
            column->addWidget(line);
        }
    }
    return section;
}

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
                                                        BotIconActions icon) {
    return askAccepted<BotDraft>(
        new BotFormDialog(std::move(draft), std::move(icon), parent),
        [](BotFormDialog& form) { return form.result(); }, OutsideClick::closes);
}

} // namespace belmiq

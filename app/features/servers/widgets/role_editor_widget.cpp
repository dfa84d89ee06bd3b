#include "features/servers/widgets/role_editor_widget.h"

#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/role_service.h"
#include "core/services/storage_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/widgets/role_hat_section.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "features/settings/settings_seams.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/media_glyphs.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/wrap_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QString hexOf(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// A palette entry read as a colour: "FF" in front of six digits.
QColor swatchColor(const QString& text) {
    return roleColorOf(text).value_or(AppColors::textSecondary());
}

// A palette entry: a 32 px circle of its colour, ringed in the primary text colour when chosen.
class ColorSwatch : public QAbstractButton {
public:
    explicit ColorSwatch(const QString& color)
        : _color(swatchColor(color)) {
        setFixedSize(32, 32);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(color);
        setAccessibleName(color);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(QRectF(rect()));
        if (isChecked()) {
            painter.setPen(QPen(AppColors::onSurface(), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        } else if (underMouse()) {
            painter.setPen(QPen(AppColors::onSurface38(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor _color;
};

ImageRequest iconRequest(const QString& url) {
    ImageRequest request;
    request.url = ApiConfig::instance().resolveAttachmentUrl(url);
    request.decodeBound = QSize(80, 80);
    request.animate = true;
    return request;
}

} // namespace

RoleIconPreview::RoleIconPreview(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("role_icon_preview"));
    setFixedSize(40, 40);
    ImageStore& images = ImageStore::instance();
    connect(&images, &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
    connect(&images, &ImageStore::imageFailed, this, qOverload<>(&QWidget::update));
    connect(&images, &ImageStore::framesAdvanced, this, qOverload<>(&QWidget::update));
}

void RoleIconPreview::setUrl(std::optional<QString> url) {
    _url = std::move(url);
    update();
}

void RoleIconPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(corners, AppColors::inputFill());
    const QRectF glyph = QRectF(rect()).adjusted(10, 10, -10, -10);
    if (!_url) {
        paintMediaGlyph(painter, MediaGlyph::file, glyph, AppColors::textSecondary());
        return;
    }
    ImageStore& images = ImageStore::instance();
    const ImageRequest request = iconRequest(*_url);
    if (const std::optional<QImage> image = images.image(request)) {
        painter.setClipPath(corners);
        const QSize covered = image->size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2),
                           covered);
        painter.drawImage(target, *image);
    } else if (images.state(request) == ImageState::failed) {
        paintMediaGlyph(painter, MediaGlyph::brokenImage, glyph, AppColors::textSecondary());
    }
}

const QStringList& RoleEditorWidget::palette() {
    static const QStringList colors = {"#99AAB5", "#1ABC9C", "#2ECC71", "#3498DB", "#9B59B6",
                                       "#E91E63", "#F1C40F", "#E67E22", "#E74C3C", "#95A5A6",
                                       "#607D8B", "#11806A", "#1F8B4C", "#206694", "#71368A",
                                       "#AD1457", "#C27C0E", "#A84300", "#992D22", "#546E7A"};
    return colors;
}

RoleEditorWidget::RoleEditorWidget(const Role& role, Actions actions, QWidget* parent)
    : QWidget(parent)
    , _role(role)
    , _actions(std::move(actions))
    , _saver(role, RoleService::instance())
    , _selectedColor(role.color)
    , _permissions(role.permissions)
    , _iconUrl(role.iconUrl && !role.iconUrl->isEmpty() ? role.iconUrl : std::nullopt)
    , _hatId(role.hatId && !role.hatId->isEmpty() ? role.hatId : std::nullopt) {
    setObjectName(QStringLiteral("role_editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 16, 8);
    QToolButton* back = settingsHeaderButton(QStringLiteral("role_editor_back"), HomeIcon::arrowBack,
                                             l10n::tr(QStringLiteral("back")));
    connect(back, &QToolButton::clicked, this, [this] { _actions.back(); });
    header->addWidget(back);
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("role_editor_title"));
    _title->setTextFormat(Qt::PlainText);
    QFont titleFont = appFont(16);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    header->addWidget(_title, 1);
    column->addLayout(header);
    column->addWidget(settingsDivider());
    setListedRole(role);

    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(20, 16, 20, 24);
    rows->setSpacing(8);
    rows->addWidget(serverSettingsFieldLabel(l10n::tr(QStringLiteral("role_name"))));
    _name = new QLineEdit(role.name);
    _name->setObjectName(QStringLiteral("role_name_field"));
    connect(_name, &QLineEdit::textEdited, this, [this] {
        _nameSave.schedule(
            [this] { spawn(save(true, std::nullopt), qApp, QStringLiteral("saving a role")); });
    });
    rows->addWidget(_name);
    rows->addSpacing(12);
    rows->addWidget(serverSettingsFieldLabel(l10n::tr(QStringLiteral("role_color"))));
    rows->addWidget(buildColors());
    rows->addSpacing(12);
    rows->addWidget(buildIconSection());
    // Hats are worn on self-hosted servers only; elsewhere the role keeps the hat it has.
    if (AppModeController::isRivovur()) {
        rows->addSpacing(16);
        _hatSection = new RoleHatSection(
            role.name, _hatId, [this](std::optional<QString> hatId) { chooseHat(std::move(hatId)); });
        connect(_name, &QLineEdit::textChanged, _hatSection, &RoleHatSection::setRoleName);
        rows->addWidget(_hatSection);
    }
    rows->addSpacing(16);
    auto* heading = new QLabel(l10n::tr(QStringLiteral("permissions")));
    QFont headingFont = appFont(16);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(hexOf(AppColors::onSurface())));
    rows->addWidget(heading);
    rows->addWidget(buildPermissions());
    if (!role.isDefault) {
        rows->addSpacing(8);
        rows->addWidget(settingsDivider());
        auto* remove = new QPushButton(l10n::tr(QStringLiteral("delete_role")));
        remove->setObjectName(QStringLiteral("role_delete"));
        remove->setProperty("variant", QStringLiteral("outlined"));
        remove->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(hexOf(AppColors::danger())));
        connect(remove, &QPushButton::clicked, this,
                [this] { spawn(confirmDelete(), this, QStringLiteral("deleting a role")); });
        rows->addWidget(remove, 0, Qt::AlignLeft);
    }
    rows->addStretch(1);
    column->addWidget(plainScrollArea(body), 1);
}

RoleEditorWidget::~RoleEditorWidget() {
    _nameSave.flush();
}

void RoleEditorWidget::setListedRole(const Role& role) {
    _title->setText(role.name.isEmpty() ? QStringLiteral("Role") : role.name);
}

QWidget* RoleEditorWidget::buildColors() {
    auto* box = new QWidget;
    auto* flow = new WrapLayout(8, 0, box);
    for (const QString& color : palette()) {
        auto* swatch = new ColorSwatch(color);
        swatch->setObjectName(QStringLiteral("role_color_") + color.mid(1));
        swatch->setProperty("swatch", color);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            _selectedColor = color;
            refreshColors();
            spawn(save(true, std::nullopt), this, QStringLiteral("saving a role"));
        });
        flow->addWidget(swatch);
        _swatches.append(swatch);
    }
    refreshColors();
    return box;
}

void RoleEditorWidget::refreshColors() {
    for (QAbstractButton* swatch : _swatches)
        swatch->setChecked(
            swatch->property("swatch").toString().compare(_selectedColor, Qt::CaseInsensitive) == 0);
}

QWidget* RoleEditorWidget::buildIconSection() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("role_icon_section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* label = new QLabel(l10n::tr(QStringLiteral("role_icon")));
    QFont labelFont = appFont(12);
    labelFont.setWeight(QFont::Bold);
    label->setFont(labelFont);
    column->addWidget(label);
    auto* previewRow = new QHBoxLayout;
    previewRow->setSpacing(12);
    _preview = new RoleIconPreview;
    previewRow->addWidget(_preview);
    auto* hint = new QLabel(l10n::tr(QStringLiteral("role_icon_hint")));
    hint->setObjectName(QStringLiteral("role_icon_hint"));
    hint->setWordWrap(true);
    hint->setFont(appFont(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(hexOf(AppColors::textSecondary())));
    previewRow->addWidget(hint, 1);
    column->addLayout(previewRow);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    _pick = new QPushButton;
    _pick->setObjectName(QStringLiteral("role_icon_pick"));
    _pick->setProperty("variant", QStringLiteral("outlined"));
    _pick->setIcon(homeIcon(HomeIcon::download, AppColors::primary(), 16));
    connect(_pick, &QPushButton::clicked, this,
            [this] { spawn(chooseIcon(), this, QStringLiteral("choosing a role icon")); });
    buttons->addWidget(_pick);
    _remove = new QPushButton(l10n::tr(QStringLiteral("role_icon_remove")));
    _remove->setObjectName(QStringLiteral("role_icon_remove"));
    _remove->setProperty("variant", QStringLiteral("text"));
    connect(_remove, &QPushButton::clicked, this, [this] {
        _busy = true;
        refreshIcon();
        spawn(setIcon(QString()), this, QStringLiteral("removing a role icon"));
    });
    buttons->addWidget(_remove);
    _spinner = new BusyRing(16);
    buttons->addWidget(_spinner);
    buttons->addStretch(1);
    column->addLayout(buttons);
    refreshIcon();
    return section;
}

void RoleEditorWidget::refreshIcon() {
    _preview->setUrl(_iconUrl);
    _pick->setText(
        l10n::tr(_iconUrl ? QStringLiteral("role_icon_change") : QStringLiteral("role_icon_choose")));
    _pick->setEnabled(!_busy);
    _remove->setVisible(_iconUrl.has_value());
    _remove->setEnabled(!_busy);
    _spinner->setVisible(_busy);
}

// The nineteen bits in the table's order, grouped under each section where it first occurs.
QWidget* RoleEditorWidget::buildPermissions() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);
    QStringList groups;
    for (const PermissionInfo& info : serverPermissionTable())
        if (!groups.contains(info.group))
            groups.append(info.group);
    for (const QString& group : groups) {
        auto* name = new QLabel(group);
        QFont font = appFont(11);
        font.setWeight(QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        name->setFont(font);
        name->setStyleSheet(
            QStringLiteral("color: %1; padding-top: 10px;").arg(hexOf(AppColors::textSecondary())));
        column->addWidget(name);
        for (const PermissionInfo& info : serverPermissionTable()) {
            if (info.group != group)
                continue;
            auto* row = new SwitchRow(info.name, info.description);
            row->setObjectName(QStringLiteral("role_permission_") + QString::number(info.bit));
            SettingsSwitch* toggle = row->toggle();
            toggle->setChecked((_permissions & info.bit) != 0);
            connect(toggle, &QAbstractButton::toggled, this,
                    [this, bit = info.bit](bool on) { setPermission(bit, on); });
            _switches.insert(info.bit, toggle);
            column->addWidget(row);
        }
    }
    return box;
}

void RoleEditorWidget::setPermission(qint64 bit, bool on) {
    const qint64 before = _permissions;
    _permissions = on ? (_permissions | bit) : (_permissions & ~bit);
    if (_permissions != before)
        spawn(save(false, before), this, QStringLiteral("saving a role"));
}

void RoleEditorWidget::chooseHat(std::optional<QString> hatId) {
    _hatId = std::move(hatId);
    _hatSection->setHat(_hatId);
    spawn(save(true, std::nullopt), this, QStringLiteral("saving a role"));
}

RoleDraft RoleEditorWidget::draft() const {
    return {_name->text().trimmed(), _selectedColor, _permissions, _hatId.value_or(QString())};
}

QCoro::Task<> RoleEditorWidget::save(bool notifyList, std::optional<qint64> revertTo) {
    StillShown shown(this);
    auto saving = _saver.save(draft());
    const std::optional<Role> answer = co_await saving;
    if (!shown)
        co_return;
    if (!answer) {
        if (revertTo) {
            _permissions = *revertTo;
            for (auto it = _switches.begin(); it != _switches.end(); ++it) {
                const QSignalBlocker quiet(it.value());
                it.value()->setChecked((_permissions & it.key()) != 0);
            }
        }
        _actions.notify(l10n::tr(QStringLiteral("error_prefix")), true);
        co_return;
    }
    _actions.replace(*answer);
    if (notifyList)
        _actions.saved();
    _actions.notify(l10n::tr(QStringLiteral("saved")), false);
}

QCoro::Task<> RoleEditorWidget::chooseIcon() {
    StillShown shown(this);
    auto picking = pickSettingsFile(this, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    const std::optional<ChosenFile> picked = co_await picking;
    if (!shown || !picked || picked->bytes.isEmpty())
        co_return;
    AvatarPlacementEditor::Options options;
    options.shape = AvatarShape::square;
    options.title = l10n::tr(QStringLiteral("role_icon"));
    options.animationNeedsPass = false;
    auto placing = AvatarPlacementEditor::place(
        this, picked->bytes, imageMimeFromExtension(picked->name.section(u'.', -1)), picked->name, options);
    const std::optional<PlacedAvatarFile> placed = co_await placing;
    if (!shown || !placed)
        co_return;
    _busy = true;
    refreshIcon();
    auto uploading = StorageService::instance().uploadCommunityImage(
        placed->bytes, placed->fileName, placed->mimeType, QStringLiteral("role_icon"));
    const CommunityUploadResult uploaded = co_await uploading;
    if (!shown)
        co_return;
    if (!uploaded.url) {
        _busy = false;
        refreshIcon();
        _actions.notify(uploaded.error.value_or(l10n::tr(QStringLiteral("error_prefix"))), true);
        co_return;
    }
    co_await setIcon(*uploaded.url);
}

QCoro::Task<> RoleEditorWidget::setIcon(QString url) {
    StillShown shown(this);
    auto changing = RoleService::instance().setRoleIcon(_role.id, std::move(url));
    const auto [error, role] = co_await changing;
    if (!shown)
        co_return;
    _busy = false;
    if (role)
        _iconUrl = role->iconUrl && !role->iconUrl->isEmpty() ? role->iconUrl : std::nullopt;
    refreshIcon();
    if (!role) {
        _actions.notify(error.value_or(l10n::tr(QStringLiteral("error_prefix"))), true);
        co_return;
    }
    _actions.saved();
    _actions.notify(l10n::tr(QStringLiteral("saved")), false);
}

QCoro::Task<> RoleEditorWidget::confirmDelete() {
    StillShown shown(this);
    ConfirmQuestion question;
    question.name = QStringLiteral("delete_role");
    question.title = l10n::tr(QStringLiteral("delete_role"));
    question.text = l10n::tr(QStringLiteral("delete_role_confirm"));
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("delete"));
    question.destructive = true;
    auto asking = ConfirmDialog::ask(this, question);
    const bool confirmed = co_await asking;
    if (!shown || !confirmed)
        co_return;
    auto deleting = RoleService::instance().deleteRole(_role.id);
    const bool deleted = co_await deleting;
    if (deleted) {
        // The list takes this editor down.
        if (shown)
            _actions.deleted();
        co_return;
    }
    if (shown)
        _actions.notify(l10n::tr(QStringLiteral("error_prefix")), true);
}

} // namespace belmiq

/*
 * Builds the page that edits one server and keeps it in step with a ServerGeneralEditor: widgets
 * pass the user's edits to its setters, its changed signal runs refresh(), and refresh() writes
 * the fields back into the widgets. The editor's mode is read once, in the constructor, and
 * decides which sections exist; pointers to widgets that were not built stay null. Pictures take a
 * path of coroutines: a pick, a drop or the generator yields bytes, a placement editor or a
 * confirmation follows, then upload() stores them and gives the editor the address. A coroutine
 * that uses the tab after a co_await checks a QPointer first, since the tab may be gone by then.
 */
#include "features/servers/widgets/server_general_tab.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/services/storage_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/pixel_art_generator.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/spawn.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/services/server_general_editor.h"
#include "features/servers/widgets/clan_banner_panel.h"
#include "features/servers/widgets/clan_tag_field.h"
#include "features/servers/widgets/discover_readiness_checklist.h"
#include "features/servers/widgets/server_identity_views.h"
#include "features/servers/widgets/tag_chips.h"
#include "features/settings/settings_seams.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/upload_drop_zone.h"
#include "shared/widgets/wrap_layout.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kGeneralBannerHeight = 160;
constexpr int kGeneralIconRadius = 36;
// Used twice: handed to the identity header, and taken off the gap the constructor leaves below
// that header.
constexpr int kGeneralIconHang = 24;
// These colours are written as 0xAARRGGBB, so the leading FF means opaque; QColor::fromRgba()
// keeps that alpha.
constexpr QRgb kBannerFrom = 0xFF6366F1;
constexpr QRgb kBannerTo = 0xFF8B5CF6;
constexpr QRgb kWarningOrange = 0xFFFF9800;

// The keys are what the editor gets as the category, while the label comes from the translation
// "category_" plus the key. A key added here needs such a translation, or the combo box shows the
// bare key.
const QStringList& serverCategories() {
    static const QStringList keys{"gaming",    "tech",          "music",  "art",       "science", "education",
                                  "community", "entertainment", "sports", "lifestyle", "finance", "other"};
    return keys;
}

// The order counts: buildRegistrationSection() creates one radio button for each entry, and
// refresh() pairs buttons with modes by index.
const QStringList& serverRegistrationModes() {
    static const QStringList modes{"invite", "open", "closed"};
    return modes;
}

// HexArgb gives "#AARRGGBB", a form Qt style sheets accept, so a translucent colour such as the
// ban notice's tint keeps its alpha.
QString generalTabHex(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// Plain text format stops QLabel from detecting rich text, so markup in a string is shown as
// typed.
QLabel* generalSectionLabel(const QString& text, const QColor& color = AppColors::textSecondary()) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(12);
    font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(generalTabHex(color)));
    return label;
}

// Also shows text that is not fixed in the code, such as the slug error and the ban reason, hence
// the plain text format. It wraps by default; callers that need a single line turn that off.
QLabel* generalNoteLabel(const QString& text, const QColor& color = AppColors::textSecondary()) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(appFont(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(generalTabHex(color)));
    return label;
}

QFrame* generalDivider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(generalTabHex(AppColors::divider())));
    return line;
}

// A result equal to the requested key counts as a missing translation. For an unknown "chess",
// tr("category_chess") comes back unchanged and the label is "chess", without the prefix.
QString serverCategoryLabel(const QString& key) {
    const QString translated = l10n::tr(QStringLiteral("category_") + key);
    return translated == QStringLiteral("category_") + key ? key : translated;
}

// The vanity URL's fixed part: the web app's address without its scheme, then "/j/".
QString vanityUrlPrefix() {
    // Only a scheme at the very start is cut; a base address without one is kept whole.
    QString base = appBaseUrl();
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")})
        if (base.startsWith(scheme))
            base = base.mid(scheme.size());
    return base + QStringLiteral("/j/");
}

} // namespace

// Expects the extension without its dot: "JPG" gives image/jpeg and "webp" gives image/webp. The
// jpg spelling needs its own branch because the MIME subtype is jpeg, while the other three
// subtypes equal their extension.
std::optional<QString> imageMimeFromExtension(const QString& extension) {
    const QString ext = extension.toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png") || ext == QLatin1String("gif") || ext == QLatin1String("webp"))
        return QStringLiteral("image/") + ext;
    return std::nullopt;
}

// The order of the build calls is the order on the page. Every widget that refresh() uses without
// a null test is created before the first refresh() at the end.
ServerGeneralTab::ServerGeneralTab(ServerSettingsScreen& screen, ServerGeneralEditor& editor, QWidget* parent)
    : QWidget(parent)
    , _screen(screen)
    , _editor(editor)
    , _rivovur(editor.rivovur()) {
    setObjectName(QStringLiteral("server_general_tab"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    // The icon's overhang is part of the 32 px gap, so 32 - 24 = 8 px of spacing remain to be
    // added.
    column->addSpacing(32 - kGeneralIconHang);
    column->addWidget(buildPictureButtons());
    column->addSpacing(8);

    column->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("server_name"))));
    _name = new QLineEdit(editor.fields().name);
    _name->setObjectName(QStringLiteral("server_name_field"));
    _name->setPlaceholderText(l10n::tr(QStringLiteral("server_name")));
    _name->setMaxLength(100);
    // textEdited fires for typing but not for setText(). The refresh() call passes the new name on
    // to the icon view, so the icon follows each keystroke.
    connect(_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        _editor.setName(text);
        refresh();
    });
    column->addWidget(_name);

    // Exactly one of the two runs, so either _modes and _openWarning are filled or the slug,
    // listing, category and tag widgets are.
    if (_rivovur)
        buildRegistrationSection(column);
    else
        buildCoreSections(column);
    buildRemoval(column);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainScrollArea(body));
    // Connected only now, when the widgets exist, because refresh() dereferences the banner, icon
    // and picture buttons directly. The call after it fills in the starting state.
    connect(&_editor, &ServerGeneralEditor::changed, this, &ServerGeneralTab::refresh);
    refresh();
}

// Creates _banner and _icon in both modes, each wrapped in a drop zone. Picking and dropping end
// in the same placeIcon() or useBanner() step.
QWidget* ServerGeneralTab::buildHeader() {
    _banner = new ServerBannerView(kGeneralBannerHeight, 12, QColor::fromRgba(kBannerFrom),
                                   QColor::fromRgba(kBannerTo));
    // The drop callbacks are not signal connections with a context object that would cut them off,
    // so they check this pointer before touching the tab.
    QPointer<ServerGeneralTab> self(this);
    _bannerZone = new UploadDropZone(
        _banner, l10n::tr(QStringLiteral("drop_server_banner")), [self](const QList<DroppedFile>& files) {
            if (self)
                spawn(self->dropBanner(files), self, QStringLiteral("dropping a banner"));
        });
    // In this mode the banner is still drawn but takes no drops, in line with the banner buttons
    // that buildPictureButtons() leaves out.
    _bannerZone->setEnabled(!_rivovur);
    _icon = new ServerIconView(kGeneralIconRadius, 4, 28);
    _icon->setCursor(Qt::PointingHandCursor);
    _icon->setToolTip(l10n::tr(QStringLiteral("change_icon")));
    connect(_icon, &QAbstractButton::clicked, this,
            [this] { spawn(pickIcon(), this, QStringLiteral("picking a server icon")); });
    // The last argument is 36 + 4 = 40: the icon's radius plus the same 4 that ServerIconView
    // received above. Change both places together.
    _iconZone = new UploadDropZone(
        _icon, l10n::tr(QStringLiteral("drop_server_icon")),
        [self](const QList<DroppedFile>& files) {
            if (self)
                spawn(self->dropIcon(files), self, QStringLiteral("dropping a server icon"));
        },
        false, kGeneralIconRadius + 4);
    _iconZone->setObjectName(QStringLiteral("server_icon_drop"));
    // Holds the zone to the size the icon asks for, so a layout cannot stretch it over the banner
    // beside it.
    _iconZone->setFixedSize(_icon->sizeHint());
    return new ServerIdentityHeader(_bannerZone, _iconZone, kGeneralBannerHeight, kGeneralIconHang, 16);
}

// The key serves as both translation key and object name, so two buttons with the same key on this
// page would share a name. The danger flag changes only the text colour.
QPushButton* ServerGeneralTab::pictureButton(const QString& key, bool danger) {
    auto* button = new QPushButton(l10n::tr(key));
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    if (danger)
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                                  .arg(generalTabHex(AppColors::statusText(AppColors::dangerFill()))));
    return button;
}

// The three banner buttons are created together or not at all, which is why refresh() tests
// _changeBanner alone for all of them. The icon buttons exist in both modes.
QWidget* ServerGeneralTab::buildPictureButtons() {
    auto* row = new QWidget;
    auto* wrap = new WrapLayout(8, 0, row);
    if (!_rivovur) {
        _changeBanner = pictureButton(QStringLiteral("change_banner"));
        connect(_changeBanner, &QPushButton::clicked, this,
                [this] { spawn(pickBanner(), this, QStringLiteral("picking a banner")); });
        wrap->addWidget(_changeBanner);
        _removeBanner = pictureButton(QStringLiteral("remove_banner"), true);
        // Removing asks no question and uploads nothing: an empty optional goes to the editor, and
        // refresh() hides this button while there is no banner address.
        connect(_removeBanner, &QPushButton::clicked, this, [this] { _editor.setBannerUrl(std::nullopt); });
        wrap->addWidget(_removeBanner);
    }
    _adjustIcon = pictureButton(QStringLiteral("avatar_adjust_icon"));
    connect(_adjustIcon, &QPushButton::clicked, this,
            [this] { spawn(adjustIcon(), this, QStringLiteral("adjusting a server icon")); });
    wrap->addWidget(_adjustIcon);
    _changeIcon = pictureButton(QStringLiteral("change_icon"));
    connect(_changeIcon, &QPushButton::clicked, this,
            [this] { spawn(pickIcon(), this, QStringLiteral("picking a server icon")); });
    wrap->addWidget(_changeIcon);
    if (!_rivovur) {
        _pixelBanner = pictureButton(QStringLiteral("generate_pixel_banner"));
        connect(_pixelBanner, &QPushButton::clicked, this,
                [this] { spawn(generatePixelPicture(false), this, QStringLiteral("generating a banner")); });
        wrap->addWidget(_pixelBanner);
    }
    _pixelIcon = pictureButton(QStringLiteral("generate_pixel_icon"));
    connect(_pixelIcon, &QPushButton::clicked, this,
            [this] { spawn(generatePixelPicture(true), this, QStringLiteral("generating a server icon")); });
    wrap->addWidget(_pixelIcon);
    return row;
}

// Runs in core mode only and creates every widget that refresh() reaches behind its _slugError and
// _public tests.
void ServerGeneralTab::buildCoreSections(QVBoxLayout* column) {
    // Name, slug and description take their text from the fields once, while building. refresh()
    // does not write to these boxes, so it cannot move the cursor during typing, but a value the
    // editor changes by itself does not appear in them either.
    const ServerGeneralFields& fields = _editor.fields();
    // The vanity URL: the server judges the slug, a refusal shows under the field.
    column->addSpacing(6);
    column->addWidget(generalSectionLabel(QStringLiteral("Vanity URL")));
    auto* slugRow = new QHBoxLayout;
    slugRow->setSpacing(4);
    auto* prefix = generalNoteLabel(vanityUrlPrefix());
    prefix->setWordWrap(false);
    slugRow->addWidget(prefix);
    _slug = new QLineEdit(fields.slug);
    _slug->setObjectName(QStringLiteral("server_slug_field"));
    _slug->setPlaceholderText(QStringLiteral("ruduv-official"));
    // Each keystroke reaches the editor through setSlug(). The editingFinished signal, sent on
    // Return or when the box loses focus, separately tells it that the typing has ended.
    connect(_slug, &QLineEdit::textEdited, this, [this](const QString& text) { _editor.setSlug(text); });
    connect(_slug, &QLineEdit::editingFinished, this, [this] { _editor.slugEditingFinished(); });
    slugRow->addWidget(_slug, 1);
    column->addLayout(slugRow);
    // Starts empty; refresh() shows it only while the editor holds a slug error.
    _slugError = generalNoteLabel(QString(), AppColors::statusText(AppColors::dangerFill()));
    _slugError->setObjectName(QStringLiteral("server_slug_error"));
    column->addWidget(_slugError);
    // The link is made from the server's own slug, not from the text in the box, and is built
    // once. Typing a new slug leaves the displayed and the copied link as they were.
    if (!_editor.server().slug.isEmpty()) {
        const QString link = buildJoinLink(_editor.server().slug);
        auto* linkRow = new QHBoxLayout;
        auto* shown = generalNoteLabel(link);
        shown->setWordWrap(false);
        shown->setObjectName(QStringLiteral("server_join_link"));
        linkRow->addWidget(shown, 1);
        auto* copy = new QToolButton;
        copy->setObjectName(QStringLiteral("server_join_link_copy"));
        copy->setIcon(dialogIcon(DialogIcon::copy, AppColors::onSurface70(), 16));
        copy->setToolTip(l10n::tr(QStringLiteral("copy")));
        copy->setAutoRaise(true);
        copy->setCursor(Qt::PointingHandCursor);
        connect(copy, &QToolButton::clicked, this, [this, link] {
            QApplication::clipboard()->setText(link);
            _screen.showStatus(l10n::tr(QStringLiteral("link_copied")));
        });
        linkRow->addWidget(copy);
        column->addLayout(linkRow);
    }

    // The clan tag and the clan banner are built only for a viewer who owns the server.
    if (_screen.viewerOwns()) {
        const QString serverId = _editor.server().id;
        // The tag callback captures the server id by value and guards both objects separately. The
        // provider is updated even if the screen and the tab are gone; the notification and the
        // new panel happen only if their object still lives.
        QPointer<ServerSettingsScreen> screen(&_screen);
        QPointer<ServerGeneralTab> self(this);
        column->addSpacing(6);
        column->addWidget(new ClanTagField(serverId, _editor.server().clanTag, ServerService::instance(),
                                           [serverId, screen, self](const QString& tag) {
                                               ServerProviders::instance().setClanTag(serverId, tag);
                                               if (screen)
                                                   screen->notifyServerChanged();
                                               // A new tag may bring the free colour: a fresh panel.
                                               if (self)
                                                   self->renewClanBanner();
                                           }));
        if (!_rivovur) {
            // A layout of its own holds the panel's place in the column, so renewClanBanner() can
            // swap the panel without knowing its position on the page.
            _clanBannerSlot = new QVBoxLayout;
            _clanBannerSlot->setContentsMargins(0, 0, 0, 0);
            column->addLayout(_clanBannerSlot);
            renewClanBanner();
            // The Sparks tab may join or leave the screen's list after this page is built, so the
            // top-up action is worked out again whenever the tabs change.
            connect(&_screen, &ServerSettingsScreen::tabsChanged, this, [this] {
                if (_clanBanner)
                    _clanBanner->setFund(clanBannerFund());
            });
        }
    }

    column->addSpacing(6);
    column->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("description"))));
    _description = new QPlainTextEdit(fields.description);
    _description->setObjectName(QStringLiteral("server_description_field"));
    _description->setPlaceholderText(l10n::tr(QStringLiteral("description")));
    // Tab moves to the next field instead of inserting a tab character.
    _description->setTabChangesFocus(true);
    // Three text lines plus 16 px for the frame and margins: a line spacing of 17 gives 3 * 17 +
    // 16 = 67.
    const int line = QFontMetrics(_description->font()).lineSpacing();
    _description->setFixedHeight(3 * line + 16);
    // QPlainTextEdit has no signal for user edits alone, and textChanged also follows changes made
    // by code. Comparing with the field drops signals that bring no new text; refresh() then
    // updates the checklist, which depends on the description.
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        if (_description->toPlainText() == _editor.fields().description)
            return;
        _editor.setDescription(_description->toPlainText());
        refresh();
    });
    column->addWidget(_description);

    _public = new SwitchRow(l10n::tr(QStringLiteral("public_server")));
    _public->setObjectName(QStringLiteral("public_server"));
    _public->toggle()->setCheckable(true);
    // clicked comes from the user and not from setChecked(), so refresh() can set the switch
    // without sending the value back to the editor.
    connect(_public->toggle(), &QAbstractButton::clicked, this, [this](bool on) { _editor.setPublic(on); });
    column->addWidget(_public);
    // The three values are only a start; refresh() replaces them with whether there is an icon, a
    // non-blank description and at least one tag.
    _checklist = new DiscoverReadinessChecklist(false, false, false);
    column->addWidget(_checklist);
    _banNotice = new QFrame;
    _banNotice->setObjectName(QStringLiteral("public_listing_banned"));
    QColor red = AppColors::dangerFill();
    QColor tint = red;
    tint.setAlphaF(0.12);
    // The rule names the frame by its id so that the border and tint stay off the labels inside,
    // which are QFrames too and would take over a rule without a selector.
    _banNotice->setStyleSheet(QStringLiteral("#public_listing_banned { background: %1; border: 1px solid %2; "
                                             "border-radius: 8px; }")
                                  .arg(generalTabHex(tint), generalTabHex(red)));
    auto* banColumn = new QVBoxLayout(_banNotice);
    banColumn->setContentsMargins(12, 10, 12, 10);
    banColumn->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("public_listing_banned_title")),
                                             AppColors::statusText(red)));
    _banText = generalNoteLabel(QString());
    banColumn->addWidget(_banText);
    column->addWidget(_banNotice);

    column->addSpacing(6);
    column->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("server_category"))));
    _category = new QComboBox;
    _category->setObjectName(QStringLiteral("server_category"));
    // The entry for no category carries an empty string and must stay first, because refresh()
    // falls back to index 0.
    _category->addItem(l10n::tr(QStringLiteral("category_none")), QString());
    for (const QString& key : serverCategories())
        _category->addItem(serverCategoryLabel(key), key);
    // A stored category outside the twelve is shown as it is, so that saving keeps it.
    if (!fields.category.isEmpty() && !serverCategories().contains(fields.category))
        _category->addItem(fields.category, fields.category);
    // activated reports choices by the user only, so setCurrentIndex() in refresh() does not write
    // the category back.
    connect(_category, &QComboBox::activated, this,
            [this](int index) { _editor.setCategory(_category->itemData(index).toString()); });
    column->addWidget(_category);
    column->addWidget(generalNoteLabel(l10n::tr(QStringLiteral("server_category_desc"))));

    column->addSpacing(6);
    column->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("server_tags"))));
    _tags = new TagChips(true);
    connect(_tags, &TagChips::removeRequested, this, [this](const QString& tag) { _editor.removeTag(tag); });
    column->addWidget(_tags);
    // Takes the place of the tag input row once the list is full; refresh() shows one or the
    // other.
    _maxTags = generalNoteLabel(l10n::tr(QStringLiteral("max_tags_reached")),
                                AppColors::statusText(QColor::fromRgba(kWarningOrange)));
    _maxTags->setObjectName(QStringLiteral("max_tags_reached"));
    column->addWidget(_maxTags);
    _tagInputRow = new QWidget;
    auto* tagRow = new QHBoxLayout(_tagInputRow);
    tagRow->setContentsMargins(0, 0, 0, 0);
    _tagInput = new QLineEdit;
    _tagInput->setObjectName(QStringLiteral("server_tag_field"));
    _tagInput->setPlaceholderText(l10n::tr(QStringLiteral("tag_hint")));
    connect(_tagInput, &QLineEdit::returnPressed, this, &ServerGeneralTab::addTag);
    tagRow->addWidget(_tagInput, 1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("add_tag"));
    add->setText(QStringLiteral("+"));
    add->setToolTip(l10n::tr(QStringLiteral("add_tag")));
    // Gives screen readers the translated action instead of the bare plus sign.
    add->setAccessibleName(add->toolTip());
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QToolButton::clicked, this, &ServerGeneralTab::addTag);
    tagRow->addWidget(add);
    column->addWidget(_tagInputRow);
}

// The buttons share one parent widget, which makes QRadioButton exclusive among them without a
// QButtonGroup.
void ServerGeneralTab::buildRegistrationSection(QVBoxLayout* column) {
    column->addSpacing(6);
    column->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("rivovur_registration_mode"))));
    // Each mode yields two translation keys: "open" gives rivovur_reg_open for the button and
    // rivovur_reg_open_desc for the note below it.
    for (const QString& mode : serverRegistrationModes()) {
        auto* radio = new QRadioButton(l10n::tr(QStringLiteral("rivovur_reg_") + mode));
        radio->setObjectName(QStringLiteral("registration_") + mode);
        connect(radio, &QRadioButton::clicked, this, [this, mode] { _editor.setRegistrationMode(mode); });
        column->addWidget(radio);
        QLabel* description =
            generalNoteLabel(l10n::tr(QStringLiteral("rivovur_reg_") + mode + QStringLiteral("_desc")));
        description->setContentsMargins(26, 0, 0, 4);
        column->addWidget(description);
        // Appended in the order of serverRegistrationModes(); refresh() relies on the matching
        // index.
        _modes << radio;
    }
    _openWarning = generalNoteLabel(l10n::tr(QStringLiteral("rivovur_reg_open_warning")),
                                    AppColors::statusText(QColor::fromRgba(kWarningOrange)));
    _openWarning->setObjectName(QStringLiteral("rivovur_reg_open_warning"));
    column->addWidget(_openWarning);
}

// Puts one destructive action at the end of the page: forgetting the server in one mode, deleting
// it under a danger heading in the other. Both only start a coroutine that asks first.
void ServerGeneralTab::buildRemoval(QVBoxLayout* column) {
    column->addSpacing(12);
    column->addWidget(generalDivider());
    column->addSpacing(8);
    if (_rivovur) {
        QPushButton* forget = pictureButton(QStringLiteral("rivovur_forget_server"), true);
        forget->setIcon(dialogIcon(DialogIcon::bin, AppColors::statusText(AppColors::dangerFill()), 16));
        connect(forget, &QPushButton::clicked, this,
                [this] { spawn(confirmForgetServer(), this, QStringLiteral("forgetting a server")); });
        column->addWidget(forget, 0, Qt::AlignLeft);
        return;
    }
    column->addWidget(generalSectionLabel(l10n::tr(QStringLiteral("danger_zone")),
                                          AppColors::statusText(AppColors::dangerFill())));
    QPushButton* remove = pictureButton(QStringLiteral("delete_server"), true);
    connect(remove, &QPushButton::clicked, this,
            [this] { spawn(confirmDeleteServer(), this, QStringLiteral("deleting a server")); });
    column->addWidget(remove, 0, Qt::AlignLeft);
}

// Writes the whole editor state into the widgets and can be called at any time after construction.
// It must not trigger edits itself, so it uses setters whose user-only signals, clicked and
// activated, stay silent. One pointer is tested for each group of widgets that is built together.
void ServerGeneralTab::refresh() {
    const ServerGeneralFields& fields = _editor.fields();
    _banner->setBanner(fields.bannerUrl);
    _banner->setBusy(fields.uploadingBanner);
    _icon->setIcon(fields.name, fields.iconUrl);
    _icon->setBusy(fields.uploadingIcon);
    _icon->setEnabled(!fields.uploadingIcon);
    // A missing address and an empty one count the same: no icon, so there is nothing to adjust.
    const bool hasIcon = !fields.iconUrl.value_or(QString()).isEmpty();
    _adjustIcon->setVisible(hasIcon);
    _adjustIcon->setEnabled(!fields.uploadingIcon);
    _changeIcon->setEnabled(!fields.uploadingIcon);
    _pixelIcon->setEnabled(!fields.uploadingIcon);
    if (_changeBanner) {
        _changeBanner->setEnabled(!fields.uploadingBanner);
        _removeBanner->setVisible(!fields.bannerUrl.value_or(QString()).isEmpty());
        _pixelBanner->setEnabled(!fields.uploadingBanner);
    }
    if (_slugError) {
        _slugError->setText(fields.slugError.value_or(QString()));
        _slugError->setVisible(fields.slugError.has_value());
    }
    // _public stands for the whole listing, category and tag group.
    if (_public) {
        // A ban overrides the stored choice on screen without changing it. With isPublic and
        // listingBanned both true, the switch shows off and is disabled, the checklist is hidden
        // and the notice appears.
        _public->toggle()->setChecked(fields.isPublic && !fields.listingBanned);
        _public->setRowEnabled(!fields.listingBanned);
        _checklist->setVisible(fields.isPublic && !fields.listingBanned);
        _checklist->set(hasIcon, !fields.description.trimmed().isEmpty(), !fields.tags.isEmpty());
        _banNotice->setVisible(fields.listingBanned);
        // A reason of only spaces is treated as none and gets the text without a reason.
        const QString reason = fields.listingBanReason.value_or(QString()).trimmed();
        _banText->setText(reason.isEmpty() ? l10n::tr(QStringLiteral("public_listing_banned_body_no_reason"))
                                           : l10n::trArgs(QStringLiteral("public_listing_banned_body"),
                                                          {{QStringLiteral("reason"), reason}}));
        // findData() returns -1 for a value not in the list, and max() turns that into 0, the
        // entry for no category. With that entry at 0, "art" sits at index 4.
        _category->setCurrentIndex(std::max(0, _category->findData(fields.category)));
        _tags->setTags(fields.tags);
        _tags->setVisible(!fields.tags.isEmpty());
        // At or above the limit counts as full, so a server that already has more tags than
        // kMaxTags loses the input row as well.
        const bool full = fields.tags.size() >= ServerGeneralEditor::kMaxTags;
        _maxTags->setVisible(full);
        _tagInputRow->setVisible(!full);
    }
    // In core mode the list is empty and the loop does nothing. Qt ignores unchecking the checked
    // button of an exclusive set; checking the new one is what clears the old one.
    for (qsizetype i = 0; i < _modes.size(); ++i)
        _modes[i]->setChecked(serverRegistrationModes()[i] == fields.registrationMode);
    if (_openWarning)
        _openWarning->setVisible(fields.registrationMode == QLatin1String("open"));
}

// The box is cleared only when the editor takes the tag, so a refused entry stays there to be
// corrected.
void ServerGeneralTab::addTag() {
    if (_editor.addTag(_tagInput->text()))
        _tagInput->clear();
}

// Does nothing while an icon is uploading. A cancelled choice or an empty file ends without a
// message; otherwise the file goes on to placeIcon().
QCoro::Task<> ServerGeneralTab::pickIcon() {
    if (_editor.fields().uploadingIcon)
        co_return;
    QPointer<ServerGeneralTab> self(this);
    auto picking = pickSettingsFile(this, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    const std::optional<ChosenFile> picked = co_await picking;
    if (!self || !picked || picked->bytes.isEmpty())
        co_return;
    // Takes the part after the last dot: "cat.final.PNG" gives "PNG". A name without a dot gives
    // the whole name, which normally matches no image type and leaves the MIME type unset.
    const QString extension = picked->name.section(u'.', -1);
    co_await placeIcon(picked->bytes, imageMimeFromExtension(extension), picked->name);
}

// Only the first dropped file is used. The list is taken by value, so the coroutine owns it and
// the reference to its first file stays valid across the co_await.
QCoro::Task<> ServerGeneralTab::dropIcon(QList<DroppedFile> files) {
    if (_editor.fields().uploadingIcon || files.isEmpty())
        co_return;
    const DroppedFile& first = files.first();
    // A type delivered with the drop wins; the extension is only the fallback.
    const std::optional<QString> mimeType =
        first.mimeType ? first.mimeType : imageMimeFromExtension(first.extension());
    co_await placeIcon(first.bytes, mimeType, first.name);
}

// Every picked, dropped or adjusted icon passes through here. The user places it in a square
// frame, and the editor's result, not the source file, is uploaded. No result means no upload, and
// no further confirmation is asked.
QCoro::Task<> ServerGeneralTab::placeIcon(QByteArray bytes, std::optional<QString> mimeType,
                                          QString fileName) {
    QPointer<ServerGeneralTab> self(this);
    AvatarPlacementEditor::Options options;
    options.shape = AvatarShape::square;
    options.title = l10n::tr(QStringLiteral("avatar_editor_icon_title"));
    options.animationNeedsPass = false;
    auto placing = AvatarPlacementEditor::place(this, std::move(bytes), std::move(mimeType),
                                                std::move(fileName), options);
    const std::optional<PlacedAvatarFile> placed = co_await placing;
    if (!self || !placed)
        co_return;
    co_await upload(true, placed->bytes, placed->mimeType, placed->fileName);
}

// Fetches the current icon and sends it through the placement step again, so the adjusted picture
// is uploaded as a new one. Only the bytes are known here, hence the empty MIME type and file
// name.
QCoro::Task<> ServerGeneralTab::adjustIcon() {
    const QString url = _editor.fields().iconUrl.value_or(QString());
    if (url.isEmpty() || _editor.fields().uploadingIcon)
        co_return;
    QPointer<ServerGeneralTab> self(this);
    auto fetching = fetchAvatarBytes(url);
    const std::optional<QByteArray> bytes = co_await fetching;
    if (!self)
        co_return;
    // Unlike a cancelled dialog, a failed download is reported, since the user would otherwise see
    // nothing happen.
    if (!bytes) {
        _screen.showStatus(l10n::tr(QStringLiteral("avatar_editor_load_failed")), true);
        co_return;
    }
    co_await placeIcon(*bytes, std::nullopt, QString());
}

// refresh() disables the button that starts this while a banner is uploading.
QCoro::Task<> ServerGeneralTab::pickBanner() {
    QPointer<ServerGeneralTab> self(this);
    auto picking = pickSettingsFile(this, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    const std::optional<ChosenFile> picked = co_await picking;
    if (!self || !picked || picked->bytes.isEmpty())
        co_return;
    co_await useBanner(picked->bytes, imageMimeFromExtension(picked->name.section(u'.', -1)), picked->name);
}

QCoro::Task<> ServerGeneralTab::dropBanner(QList<DroppedFile> files) {
    if (_editor.fields().uploadingBanner || files.isEmpty())
        co_return;
    const DroppedFile& first = files.first();
    const std::optional<QString> mimeType =
        first.mimeType ? first.mimeType : imageMimeFromExtension(first.extension());
    co_await useBanner(first.bytes, mimeType, first.name);
}

// Banners have no placement step; the user confirms the picture instead. The bytes are still
// needed for that question, so they are moved out only after the answer.
QCoro::Task<> ServerGeneralTab::useBanner(QByteArray bytes, std::optional<QString> mimeType,
                                          QString fileName) {
    QPointer<ServerGeneralTab> self(this);
    auto asking = _screen.confirmImageUpload(bytes);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    co_await upload(false, std::move(bytes), std::move(mimeType), std::move(fileName));
}

// The seed joins the server's name and the current time in milliseconds, such as "Cats_1000", so a
// later run gets a new seed. The picture is shown for confirmation, and a generated icon skips the
// placement editor.
QCoro::Task<> ServerGeneralTab::generatePixelPicture(bool icon) {
    QPointer<ServerGeneralTab> self(this);
    const QString seed =
        _editor.server().name + u'_' + QString::number(Clock::instance().now().toMSecsSinceEpoch());
    auto generating = icon ? PixelArtGenerator::generateIcon(seed) : PixelArtGenerator::generateBanner(seed);
    const QByteArray png = co_await generating;
    if (!self)
        co_return;
    auto asking = _screen.confirmImageUpload(png);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    co_await upload(icon, png, QStringLiteral("image/png"),
                    icon ? QStringLiteral("pixel_icon.png") : QStringLiteral("pixel_banner.png"));
}

// The picture goes to the community, then its address into the record; a failure leaves the
// previous picture.
QCoro::Task<> ServerGeneralTab::upload(bool icon, QByteArray bytes, std::optional<QString> mimeType,
                                       QString fileName) {
    // The tab and the editor are guarded separately because _editor is a plain reference: a living
    // tab does not prove that the editor still exists after the wait.
    QPointer<ServerGeneralTab> self(this);
    QPointer<ServerGeneralEditor> editor(&_editor);
    _editor.setUploading(icon, true);
    auto uploading = StorageService::instance().uploadCommunityImage(
        std::move(bytes), std::move(fileName), std::move(mimeType),
        icon ? QStringLiteral("icon") : QStringLiteral("banner"));
    const CommunityUploadResult result = co_await uploading;
    if (!self || !editor)
        co_return;
    // Cleared before the result is examined, so that success and failure both end the busy state
    // and unlock the buttons.
    _editor.setUploading(icon, false);
    // No address means failure; the upload's own error text is preferred, with a general one as
    // fallback.
    if (!result.url) {
        _screen.showStatus(result.error.value_or(l10n::tr(QStringLiteral("error_prefix"))), true);
        co_return;
    }
    // The field gets the resolved address, not the one the upload returned.
    const QString url = ApiConfig::instance().resolveAttachmentUrl(*result.url);
    if (icon)
        _editor.setIconUrl(url);
    else
        _editor.setBannerUrl(url);
}

QCoro::Task<> ServerGeneralTab::confirmDeleteServer() {
    QPointer<ServerGeneralTab> self(this);
    ConfirmQuestion question;
    question.name = QStringLiteral("delete_server");
    question.title = l10n::tr(QStringLiteral("delete_server"));
    question.text = l10n::tr(QStringLiteral("delete_server_confirm"));
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("delete"));
    question.destructive = true;
    auto asking = ConfirmDialog::ask(this, question);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    auto deleting = _editor.deleteServer();
    const bool deleted = co_await deleting;
    // The screen closes only after a deletion that succeeded; otherwise it stays open.
    if (self && deleted)
        _screen.accept();
}

QCoro::Task<> ServerGeneralTab::confirmForgetServer() {
    QPointer<ServerGeneralTab> self(this);
    ConfirmQuestion question;
    question.name = QStringLiteral("forget_server");
    question.title = l10n::tr(QStringLiteral("rivovur_forget_server"));
    question.text = l10n::tr(QStringLiteral("rivovur_forget_server_confirm"));
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("rivovur_forget_server"));
    question.destructive = true;
    auto asking = ConfirmDialog::ask(this, question);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    // This task returns no result to test, so the screen closes as soon as it has finished and the
    // tab still exists.
    auto forgetting = _editor.forgetRivovurServer();
    co_await forgetting;
    if (self)
        _screen.accept();
}

// deleteLater() acts only when control returns to the event loop, so the old panel is hidden
// first; otherwise both would share the slot for a moment. The new panel takes the server and the
// top-up action as they are now.
void ServerGeneralTab::renewClanBanner() {
    if (_clanBanner) {
        _clanBanner->hide();
        _clanBanner->deleteLater();
    }
    _clanBanner = new ClanBannerPanel(_editor.server().id, clanBannerFund());
    _clanBannerSlot->addWidget(_clanBanner);
}

// The top-up is the Sparks tab, when the screen lists one.
std::function<void()> ServerGeneralTab::clanBannerFund() {
    // Without a Sparks tab the result is an empty function, which tells the panel there is no
    // top-up to offer.
    const QList<ServerSettingsTab>& tabs = _screen.tabs();
    if (std::none_of(tabs.begin(), tabs.end(),
                     [](const ServerSettingsTab& tab) { return tab.id == ServerSettingsTabId::sparks; }))
        return {};
    // The panel keeps this function for later use, so it holds a guarded pointer to the screen and
    // does nothing once the screen is gone.
    return [screen = QPointer<ServerSettingsScreen>(&_screen)] {
        if (screen)
            screen->selectTab(ServerSettingsTabId::sparks);
    };
}

} // namespace belmiq

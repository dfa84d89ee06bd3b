// The sheet's left column: the vital numbers, hit points, rests, hit dice, death saves and
// class resources, with the rules behind their controls.

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/services/storage_service.h"
#include "core/utils/spawn.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "features/settings/settings_seams.h"
#include "features/settings/utils/avatar_image.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/upload_drop_zone.h"
#include "shared/widgets/zoomable_picture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Keys travel as plain char literals where a helper takes several of them, and are turned into
// QString here at the point of use. fromLatin1 maps each byte to one character, so a key passed
// this way has to stay within Latin-1.
QString leftKey(const char* key) {
    return QString::fromLatin1(key);
}

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 10px; font-weight: bold; letter-spacing: 1px;")
                             .arg(AppColors::textSecondary().name()));
    return label;
}

// Puts the value on the first line of the button text and the label under it. The box is a button
// even where it has no action: leftColumn() connects a click just for the boxes that can be
// edited, and just while editing, so otherwise pressing one does nothing.
QPushButton* statBox(const QString& objectName, const QString& label, const QString& value) {
    auto* box = new QPushButton(value + u'\n' + label);
    box->setObjectName(objectName);
    box->setFlat(true);
    box->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; padding: 4px 2px;"
                       " font-weight: bold; text-align: center; }")
            .arg(AppColors::primaryDark().name()));
    return box;
}

// Picks green, orange or red by strict comparison, so a value exactly on a threshold takes the
// lower colour: 11 of 20 points (0.55) is green, 10 of 20 (0.5) is orange, and 5 of 20 (0.25) is
// red.
QColor hpBarColour(double fraction) {
    if (fraction > 0.5)
        return QColor(0xFF388E3C);
    if (fraction > 0.25)
        return QColor(0xFFEF6C00);
    return QColor(0xFFC62828);
}

// The portrait as a button: the picture (or the initial) in an accent ring, veiled while the
// sheet is edited.
class SheetPortrait : public QAbstractButton {
public:
    // Everything is fixed at construction: the veil and its symbol follow the two flags passed in,
    // and there is no setter to change them later. A change in the editing or uploading state
    // therefore needs a new portrait, which portrait() builds from the view's current fields.
    SheetPortrait(const QString& name, const QString& avatarUrl, bool veiled, bool uploading) {
        setObjectName(QStringLiteral("sheet_portrait"));
        setFixedSize(96, 96);
        setCursor(Qt::PointingHandCursor);
        // The picture is 92 wide inside a 96 button and sits at 2,2, which leaves a 2 pixel border
        // on each side for the ring drawn in paintEvent(). These three numbers have to change
        // together.
        auto* picture = new TabletopAvatar(name, avatarUrl, false, 92, this);
        picture->move(2, 2);
        // Without this the child would receive the mouse presses itself and the button around it
        // would not report a click. The veil below needs the same setting, as it covers the
        // picture.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!veiled)
            return;
        auto* veil = new QLabel(uploading ? QStringLiteral("…") : QStringLiteral("📷"), this);
        veil->setObjectName(uploading ? QStringLiteral("portrait_uploading") : QStringLiteral("portrait_veil"));
        veil->setAlignment(Qt::AlignCenter);
        veil->setGeometry(2, 2, 92, 92);
        // The radius of 46 is half of the 92 pixel side, which makes the dark veil a circle of the
        // picture's size.
        veil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,120); color: white; border-radius: 46px;"
                                           " font-size: 22px;"));
        veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The accent ring around the picture.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::primary(), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so the ellipse is pulled in by 1 on each side;
        // drawn on the bare rectangle, the outer half of the ring would be cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

// Builds the portrait for the current mode. A click picks a new picture while editing, and
// otherwise opens the large view if there is an address to show. The click handler reads the
// fields when it runs, not when the widget is made, so an upload that has begun since then already
// blocks a second pick.
QWidget* CharacterSheetView::portrait() {
    auto* picture = new SheetPortrait(_name, _avatarUrl, _editing, _uploadingAvatar);
    connect(picture, &QAbstractButton::clicked, this, [this] {
        if (_editing) {
            if (!_uploadingAvatar)
                spawn(pickAvatar(), this, QStringLiteral("picking a portrait"));
        } else if (!_avatarUrl.trimmed().isEmpty()) {
            spawn(showArt(), this, QStringLiteral("showing the portrait"));
        }
    });
    // Pictures are dropped only while the sheet is edited; otherwise the portrait stands alone.
    if (!_editing)
        return picture;
    // The drop handler is a plain callback, not a connection with the view as its context, so
    // nothing disconnects it when the view is destroyed. The QPointer turns null in that case and
    // the handler then does nothing. Of several dropped files the first one is used.
    QPointer<CharacterSheetView> self(this);
    auto* zone = new UploadDropZone(
        picture, l10n::tr(QStringLiteral("drop_character_avatar")),
        [self](const QList<DroppedFile>& files) {
            if (self && !self->_uploadingAvatar && !files.isEmpty())
                spawn(self->placeAvatar(files.first().bytes, files.first().mimeType, files.first().name),
                      self, QStringLiteral("placing a dropped portrait"));
        },
        false, 60);
    zone->setObjectName(QStringLiteral("dnd_sheet_avatar_drop"));
    return zone;
}

// Lets the user choose a file, fits it, and hands it to placeAvatar(), which a dropped file
// reaches directly. The view may be gone by the time the file dialog answers, so the guard is
// tested right after the wait, before any member is touched; a cancelled choice ends here too.
QCoro::Task<> CharacterSheetView::pickAvatar() {
    StillShown shown(this);
    const std::optional<ChosenFile> picked =
        co_await pickSettingsFile(this, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    if (!shown || !picked)
        co_return;
    // Larger pictures are brought down to what the picker would hand out.
    std::optional<FittedImage> fitted = fitPickedImage(picked->bytes, picked->mimeType, picked->name);
    // An empty result means the file could not be made into a usable picture. The user gets the
    // upload error text with an empty reason, and nothing is uploaded.
    if (!fitted) {
        notice(l10n::trArgs(QStringLiteral("dndedit_upload_error"), {{QStringLiteral("error"), QString()}}));
        co_return;
    }
    co_await placeAvatar(fitted->bytes, fitted->mimeType, fitted->name);
}

// Takes the picture through placement, upload and saving, in that order. The arguments are taken
// by value because the coroutine is suspended several times, and references to the caller's data,
// such as the dropped file list, could dangle by then.
QCoro::Task<> CharacterSheetView::placeAvatar(QByteArray bytes, std::optional<QString> mimeType,
                                              QString fileName) {
    StillShown shown(this);
    SettingsSeams& seams = SettingsSeams::instance();
    std::optional<AvatarEditResult> placed;
    // When a placement step is installed its result replaces the picture, and an empty result
    // stops the whole run before the uploading flag is set. When none is installed, the bytes go
    // on as they came.
    if (seams.placeAvatar)
        placed = co_await seams.placeAvatar(this, bytes, mimeType, fileName, std::nullopt);
    else
        placed = AvatarEditResult{bytes, mimeType, fileName};
    if (!shown || !placed)
        co_return;
    // The flag is raised just before the upload and lowered straight after it, ahead of the check
    // for failure, so a failed upload also leaves the portrait usable again. Between the two,
    // portrait() shows the waiting mark and refuses further picks and drops.
    _uploadingAvatar = true;
    refresh();
    const CommunityUploadResult uploaded =
        co_await (_storage ? *_storage : StorageService::instance())
            .uploadMemberAvatar(placed->bytes, placed->fileName, placed->mimeType);
    if (!shown)
        co_return;
    _uploadingAvatar = false;
    refresh();
    // No address means the upload failed. The old portrait address stays in place, and the message
    // carries the service's reason, or an empty one if it gave none.
    if (!uploaded.url) {
        notice(l10n::trArgs(QStringLiteral("dndedit_upload_error"),
                            {{QStringLiteral("error"), uploaded.error.value_or(QString())}}));
        co_return;
    }
    _avatarUrl = *uploaded.url;
    refresh();
    // The portrait address is kept in a field of its own and not in the sheet document, so it is
    // saved through the provider and not by persist(). Only avatarUrl is set in the change set.
    CharacterChanges changes;
    changes.avatarUrl = _avatarUrl;
    co_await _providers.notifier().update(_character.channelId, _character.id, changes);
}

// Opens the portrait in a dialog that can also post it to the channel. Closing and sharing are
// told apart by the dialog result: the share button answers Accepted, so any other way of leaving
// posts nothing.
QCoro::Task<> CharacterSheetView::showArt() {
    StillShown shown(this);
    // A copy taken before the wait, so that the picture shared is the one that was on view, even
    // if the portrait is replaced while the dialog is open. The dialog loads the resolved form of
    // this address, while the message is given the address as stored.
    const QString url = _avatarUrl.trimmed();
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("portrait_dialog"), _name, column);
    // Decoded as large as a portrait is stored, so that zooming in shows its detail.
    auto* picture = new ZoomablePicture(
        ImageRequest{ApiConfig::instance().resolveAttachmentUrl(url), {}, QSize(2048, 2048), false, {}});
    picture->setObjectName(QStringLiteral("portrait_full"));
    picture->setMinimumSize(240, 240);
    column->addWidget(picture, 1);
    auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("portrait_close"));
    auto* share = new QPushButton(l10n::tr(QStringLiteral("dndleft_show_everyone")));
    share->setObjectName(QStringLiteral("portrait_share"));
    column->addLayout(tabletopAnswerRow(dialog, {{close, QDialog::Rejected}, {share, QDialog::Accepted}}));
    dialog->resize(560, 600);
    // The dialog can be destroyed while the coroutine waits. The guarded pointer then reads null,
    // and deleteLater() is not called on a dead object.
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    if (guard)
        dialog->deleteLater();
    if (!shown || answer != QDialog::Accepted)
        co_return;
    const bool sent = co_await MessageService::instance().sendMessage(_character.channelId, QString(), url);
    if (shown)
        notice(l10n::tr(sent ? QStringLiteral("dndleft_shared_to_chat")
                             : QStringLiteral("dndleft_share_failed")));
}

// Builds the whole column anew from the current document, mode and rights. Blocks that don't apply
// are left out, not hidden, so code that looks a widget up by its object name has to allow for its
// absence.
QWidget* CharacterSheetView::leftColumn(bool narrow) {
    const Json& data = doc();
    const bool npc = sheet::isNpc(data);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int margin = narrow ? 6 : 10;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(8);

    column->addWidget(portrait(), 0, Qt::AlignHCenter);

    // The fallback of 10 here, and 30 for speed below, is repeated in the editor calls further
    // down. Keep the pairs equal, or the edit prompt would start from another number than the box
    // shows for a sheet without the field.
    auto* ac = statBox(QStringLiteral("stat_ac"), l10n::tr(QStringLiteral("dndleft_ac")),
                       QStringLiteral("🛡 %1").arg(sheet::intAt(data, "armor_class", 10)));
    column->addWidget(ac);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(4);
    auto* init = statBox(QStringLiteral("stat_init"), l10n::tr(QStringLiteral("dndleft_init")),
                         sheet::modStr(sheet::mod(data, QStringLiteral("dex"))));
    auto* speed = statBox(QStringLiteral("stat_speed"), l10n::tr(QStringLiteral("dndleft_speed")),
                          QString::number(sheet::intAt(data, "speed", 30)));
    auto* profBox = statBox(QStringLiteral("stat_prof"), l10n::tr(QStringLiteral("dndleft_prof")),
                            QStringLiteral("+%1").arg(sheet::prof(data)));
    stats->addWidget(init);
    stats->addWidget(speed);
    stats->addWidget(profBox);
    column->addLayout(stats);
    if (_editing) {
        // Makes a stat box open a number prompt with a lower bound of 0 and the given upper bound.
        // The inner lambda copies its captures because it runs long after this helper's arguments
        // are gone; the char pointers stay valid since the callers pass string literals.
        // Initiative gets no editor, as it is computed from the dexterity modifier and has no
        // field of its own here.
        const auto editor = [this](QPushButton* box, const char* label, const char* key, qint64 fallback,
                                   qint64 max) {
            box->setCursor(Qt::PointingHandCursor);
            connect(box, &QPushButton::clicked, this, [=, this] {
                spawn(editIntField(l10n::tr(leftKey(label)), leftKey(key), fallback, max, 0), this,
                      QStringLiteral("editing the sheet"));
            });
        };
        editor(ac, "dndedit_field_armor_class", "armor_class", 10, 40);
        editor(speed, "dndedit_field_speed", "speed", 30, 200);
        editor(profBox, "dndedit_field_proficiency_bonus", "proficiency_bonus", 2, 10);
    }

    column->addWidget(hpBlock());
    // Death saves appear at exactly 0 current points, and only when a maximum is set. A blank
    // sheet with 0 of 0 thus doesn't look like a dying character, and an NPC never gets the block.
    if (sheet::hpCur(data) == 0 && sheet::hpMax(data) > 0 && !npc)
        column->addWidget(deathSavesBlock());
    column->addWidget(hitDiceBlock());
    if (!sheet::objectList(data, "resources").isEmpty())
        column->addWidget(resourcesBlock());
    if (_canEdit && !npc) {
        auto* concentration =
            new QPushButton(QStringLiteral("◎ ") + l10n::tr(QStringLiteral("dndleft_concentration")));
        concentration->setObjectName(QStringLiteral("concentration"));
        concentration->setCheckable(true);
        concentration->setProperty("sheetAction", true);
        // The stored state is applied before toggled is connected. The other way round, building
        // the column for a concentrating character would fire the handler, and so refresh and save
        // the sheet from within its own construction.
        concentration->setChecked(sheet::flagAt(data, "concentrating"));
        connect(concentration, &QPushButton::toggled, this, [this](bool on) {
            d()["concentrating"] = on;
            refresh();
            persist();
        });
        column->addWidget(concentration);
    }
    if (_canEdit)
        column->addWidget(restButtons());
    if (_canEdit && !npc) {
        auto* up = new QPushButton(QStringLiteral("⬆ ") + l10n::tr(QStringLiteral("dndleft_level_up")));
        up->setObjectName(QStringLiteral("level_up"));
        up->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; text-align: center; }")
                              .arg(AppColors::primary().name()));
        // The highest level has no next one.
        up->setEnabled(sheet::level(data) < sheet::kMaxLevel);
        connect(up, &QPushButton::clicked, this,
                [this] { spawn(levelUp(), this, QStringLiteral("levelling up")); });
        column->addWidget(up);
    }
    column->addStretch(1);

    QScrollArea* area = scrolling(content, QStringLiteral("sheet_left_column"));
    area->setFixedWidth(narrow ? 132 : 168);
    // The selector is tied to the object name, which keeps the border off the widgets inside the
    // area. HexArgb writes the divider colour with its alpha; the plain name() would drop it and
    // draw an opaque line.
    area->setStyleSheet(QStringLiteral("QScrollArea#sheet_left_column { border-right: 1px solid %1; }")
                            .arg(AppColors::divider().name(QColor::HexArgb)));
    return area;
}

// Draws the hit points as one button whose background doubles as the bar, with step buttons under
// it for those who may edit. The numbers are read from the document on each build, so nothing here
// has to be updated in place.
QWidget* CharacterSheetView::hpBlock() {
    const Json& data = doc();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("hp_block"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(caption(l10n::tr(QStringLiteral("dndleft_hit_points"))));
    const qint64 cur = sheet::hpCur(data);
    const qint64 max = sheet::hpMax(data);
    const qint64 temp = sheet::hpTemp(data);
    // A maximum of 0 would mean dividing by zero, so the bar counts as empty then. The clamp keeps
    // the bar in range when the current value lies above the maximum or below 0. Temporary points
    // appear in the text but don't lengthen the bar.
    const double fraction = max > 0 ? std::clamp(double(cur) / double(max), 0.0, 1.0) : 0.0;
    QString text = QStringLiteral("%1 / %2").arg(cur).arg(max);
    if (temp >= 1)
        text += QStringLiteral(" (+%1)").arg(temp);
    auto* bar = new QPushButton(text);
    bar->setObjectName(QStringLiteral("hp_bar"));
    bar->setProperty("fraction", fraction);
    const QColor fill = hpBarColour(fraction);
    // Two gradient stops lying 0.0001 apart give a hard edge instead of a blend. With 15 of 20
    // points the fill colour runs up to 0.7500 and the card background starts at 0.7501. The lower
    // and upper limits keep both stops within the 0 to 1 that a gradient accepts.
    const QString stop = QString::number(std::max(fraction, 0.0001), 'f', 4);
    bar->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 5px; padding: 4px;"
                                      " font-weight: bold; text-align: center; color: white; background: "
                                      "qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                      " stop:0 %2, stop:%3 %2, stop:%4 %5, stop:1 %5); }")
                           .arg(AppColors::divider().name(), fill.name(), stop,
                                QString::number(std::min(fraction + 0.0001, 1.0), 'f', 4),
                                AppColors::cardBackground().name()));
    if (_canEdit) {
        bar->setCursor(Qt::PointingHandCursor);
        // The mode is read at the moment of the click: while editing, the bar changes the maximum,
        // otherwise it opens the dialog for damage, healing and temporary points.
        connect(bar, &QPushButton::clicked, this, [this] {
            spawn(_editing ? editHpMax() : hpDialog(), this, QStringLiteral("changing hit points"));
        });
    }
    column->addWidget(bar);
    if (_canEdit) {
        auto* row = new QHBoxLayout;
        auto* minus = new QPushButton(QStringLiteral("−"));
        minus->setObjectName(QStringLiteral("hp_minus"));
        minus->setProperty("sheetAction", true);
        auto* plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("hp_plus"));
        plus->setProperty("sheetAction", true);
        connect(minus, &QPushButton::clicked, this, [this] { setHp(sheet::hpCur(doc()) - 1, std::nullopt); });
        // Both step buttons start from the document's value at the time of the click, not from the
        // number drawn. The plus button stops at the maximum: 9 of 10 becomes 10, and another
        // press leaves it at 10. The inner max() keeps the upper bound from falling below the
        // lower one, which std::clamp does not allow.
        connect(plus, &QPushButton::clicked, this, [this] {
            setHp(std::clamp<qint64>(sheet::hpCur(doc()) + 1, 0, std::max<qint64>(0, sheet::hpMax(doc()))),
                  std::nullopt);
        });
        row->addWidget(minus);
        row->addWidget(plus);
        column->addLayout(row);
    }
    return box;
}

// Shows two rows of three marks in one label, the count under "s" to the left of the heart and the
// count under "f" to the right. With 2 and 1 the label reads ●●○ ♥ ●○○. Counts above 3 simply fill
// all three marks.
QWidget* CharacterSheetView::deathSavesBlock() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("death_saves"));
    box->setStyleSheet(
        QStringLiteral("QFrame#death_saves { border: 1px solid #8B1A1A; border-radius: 6px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 4, 6, 6);
    column->addWidget(caption(l10n::tr(QStringLiteral("dndleft_death_saves"))));
    const qint64 s = sheet::deathSaves(doc(), "s");
    const qint64 f = sheet::deathSaves(doc(), "f");
    QString marks;
    for (int i = 0; i < 3; ++i)
        marks += i < s ? QStringLiteral("●") : QStringLiteral("○");
    marks += QStringLiteral(" ♥ ");
    for (int i = 0; i < 3; ++i)
        marks += i < f ? QStringLiteral("●") : QStringLiteral("○");
    auto* shown = new QLabel(marks);
    shown->setObjectName(QStringLiteral("death_marks"));
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    if (_canEdit) {
        auto* roll = new QPushButton(l10n::tr(QStringLiteral("dndleft_roll")));
        roll->setObjectName(QStringLiteral("death_roll"));
        roll->setProperty("sheetAction", true);
        connect(roll, &QPushButton::clicked, this,
                [this] { spawn(rollDeathSave(), this, QStringLiteral("rolling a death save")); });
        column->addWidget(roll);
    }
    return box;
}

QWidget* CharacterSheetView::hitDiceBlock() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(l10n::tr(QStringLiteral("dndleft_hit_dice"))));
    auto* row = new QHBoxLayout;
    // Dice left, then the character's level as the total, then the size of the die: a level 5
    // character with 3 dice of size 8 left shows "3 / 5 (k8)".
    auto* shown = new QLabel(QStringLiteral("%1 / %2 (k%3)")
                                 .arg(sheet::hitDiceLeft(doc()))
                                 .arg(sheet::level(doc()))
                                 .arg(sheet::hitDie(doc())));
    shown->setObjectName(QStringLiteral("hit_dice"));
    shown->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 5px; padding: 3px;")
                             .arg(AppColors::primaryDark().name()));
    row->addWidget(shown, 1);
    auto* spend = new QToolButton;
    spend->setObjectName(QStringLiteral("spend_hit_die"));
    spend->setText(QStringLiteral("🎲"));
    spend->setToolTip(l10n::tr(QStringLiteral("dndleft_spend_hit_die")));
    // The button is built for viewers as well, but disabled for them and when no die is left.
    // spendHitDie() still tests the dice itself when it runs.
    spend->setEnabled(_canEdit && sheet::hitDiceLeft(doc()) >= 1);
    connect(spend, &QToolButton::clicked, this,
            [this] { spawn(spendHitDie(), this, QStringLiteral("spending a hit die")); });
    row->addWidget(spend);
    column->addLayout(row);
    return box;
}

QWidget* CharacterSheetView::restButtons() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* shortRest = new QPushButton(l10n::tr(QStringLiteral("dndleft_short_rest")));
    shortRest->setObjectName(QStringLiteral("rest_short"));
    auto* longRest = new QPushButton(l10n::tr(QStringLiteral("dndleft_long_rest")));
    longRest->setObjectName(QStringLiteral("rest_long"));
    shortRest->setProperty("sheetAction", true);
    longRest->setProperty("sheetAction", true);
    // The explicit this-> is needed in both handlers: the local buttons carry the same names as
    // the methods, and a bare shortRest would find the button pointer, which cannot be called.
    connect(shortRest, &QPushButton::clicked, this,
            [this] { spawn(this->shortRest(), this, QStringLiteral("taking a short rest")); });
    connect(longRest, &QPushButton::clicked, this,
            [this] { spawn(this->longRest(), this, QStringLiteral("taking a long rest")); });
    row->addWidget(shortRest, 1);
    row->addWidget(longRest, 1);
    return box;
}

// Lists each resource with its name, the rest that restores it and a row of clickable pips. The
// position in this list goes into the pip names and into setResourceUsed(), which reads the same
// list again, so both must keep using the same source and order.
QWidget* CharacterSheetView::resourcesBlock() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("resources"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(l10n::tr(QStringLiteral("dndleft_resources"))));
    const QList<Json> resources = sheet::objectList(doc(), "resources");
    for (int i = 0; i < resources.size(); ++i) {
        const Json& entry = resources[i];
        // The size is held between 1 and 20 and the spent count between 0 and that size, so odd
        // stored values can't give a negative remainder. setResourceUsed() applies the same limits
        // when it writes.
        const qint64 max = std::clamp<qint64>(sheet::intAt(entry, "max", 1), 1, 20);
        const qint64 spent = std::clamp<qint64>(sheet::intAt(entry, "used", 0), 0, max);
        const qint64 remaining = max - spent;
        const Json* name = sheet::member(entry, "name");
        // Any recovery value other than "short", a missing one included, is labelled as restored
        // by a long rest.
        auto* title = new QLabel((name ? jsonTextForm(*name) : QString()) + QStringLiteral("  (") +
                                 l10n::tr(sheet::textAt(entry, "recovery") == u"short"
                                              ? QStringLiteral("dndleft_rest_short")
                                              : QStringLiteral("dndleft_rest_long")) +
                                 u')');
        title->setStyleSheet(
            QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(title);
        auto* pips = new QHBoxLayout;
        pips->setSpacing(2);
        // At most eight pips are drawn, and a larger resource gets its numbers beside them. With a
        // size of 12 and 5 used, 7 remain: seven pips are filled, the eighth is hollow, and the
        // label reads 7/12.
        for (int p = 0; p < std::min<qint64>(max, 8); ++p) {
            const bool filled = p < remaining;
            auto* pip = new QToolButton;
            pip->setObjectName(QStringLiteral("resource_%1_pip_%2").arg(i).arg(p));
            pip->setText(filled ? QStringLiteral("●") : QStringLiteral("○"));
            pip->setAutoRaise(true);
            pip->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary().name()));
            // Which pip is pressed doesn't matter, only whether it is filled: a filled one spends
            // one use and a hollow one gives one back. The spent count is the one from when the
            // pips were built, so they have to be rebuilt after each change, or a second click
            // would write the same number again.
            if (_canEdit)
                connect(pip, &QToolButton::clicked, this,
                        [this, i, spent, filled] { setResourceUsed(i, filled ? spent + 1 : spent - 1); });
            pips->addWidget(pip);
        }
        if (max > 8)
            pips->addWidget(new QLabel(QStringLiteral("%1/%2").arg(remaining).arg(max)));
        pips->addStretch(1);
        column->addLayout(pips);
    }
    return box;
}

// Writes a new spent count for one resource. The position is checked first because the list is
// read afresh and may be shorter than when the pip was made. The count is clamped to the
// resource's size, so with a size of 3 a request for 4 stores 3, and -1 stores 0.
void CharacterSheetView::setResourceUsed(int position, qint64 used) {
    QList<Json> resources = sheet::objectList(doc(), "resources");
    if (position < 0 || position >= resources.size())
        return;
    const qint64 max = std::clamp<qint64>(sheet::intAt(resources[position], "max", 1), 1, 20);
    resources[position]["used"] = std::clamp<qint64>(used, 0, max);
    // The entries are moved into a new array that replaces the whole "resources" field. The local
    // list holds emptied values after this loop and must not be read again.
    Json list = Json::array();
    for (Json& entry : resources)
        list.push_back(std::move(entry));
    d()["resources"] = list;
    refresh();
    persist();
}

// Common path for direct changes: edit the document, redraw from it, then save it. The step
// buttons pass no value for temp, since they are concerned with the current points alone.
void CharacterSheetView::setHp(std::optional<qint64> current, std::optional<qint64> temp) {
    sheet::setHp(d(), current, temp);
    refresh();
    persist();
}

// Asks for one amount and lets the pressed button decide what it means. The three buttons all
// accept the dialog and differ just in the "kind" property they leave on it, which is handed on to
// the sheet rules after the wait.
QCoro::Task<> CharacterSheetView::hpDialog() {
    StillShown shown(this);
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("hp_dialog"),
                                   l10n::tr(QStringLiteral("dndleft_hp_change_title")), column);
    auto* amount = new QLineEdit;
    amount->setObjectName(QStringLiteral("hp_amount"));
    amount->setPlaceholderText(l10n::tr(QStringLiteral("dndleft_amount")));
    column->addWidget(amount);
    auto* row = new QHBoxLayout;
    const auto action = [&](const char* name, const char* label, const char* colour, const char* result) {
        auto* button = new QPushButton(l10n::tr(leftKey(label)));
        button->setObjectName(leftKey(name));
        button->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(leftKey(colour)));
        // The enclosing helper captures by reference, but this handler runs after the helper has
        // returned, so it copies the pointers it needs. The property is set before accept(),
        // because the code after the wait reads it once the dialog has answered.
        connect(button, &QPushButton::clicked, dialog, [dialog, result] {
            dialog->setProperty("kind", leftKey(result));
            dialog->accept();
        });
        row->addWidget(button);
    };
    action("hp_damage", "dndleft_damage", "#E53935", "dmg");
    action("hp_heal", "dndleft_healing", "#43A047", "heal");
    action("hp_temp", "dndleft_set_temp", "#00ACC1", "temp");
    column->addLayout(row);
    // Focus is requested from the event loop, after the current code has gone on to open the
    // dialog. With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, amount, [amount] { amount->setFocus(); });
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    bool ok = false;
    // The field belongs to the dialog, so it is read only while the guard holds and before
    // deleteLater(). Text that isn't a whole number counts as 0: " 12 " gives 12, while "1d6"
    // fails to parse and gives 0.
    const qint64 value = guard ? amount->text().trimmed().toLongLong(&ok) : 0;
    const QString kind = guard ? guard->property("kind").toString() : QString();
    if (guard)
        dialog->deleteLater();
    // An accepted dialog without a kind was not closed by one of the three buttons, so there is no
    // telling which change was meant, and the sheet stays as it is.
    if (!shown || answer != QDialog::Accepted || kind.isEmpty())
        co_return;
    const std::optional<qint64> dc = sheet::applyHpChange(d(), kind, ok ? value : 0);
    refresh();
    persist();
    // The rules return a value only when a concentration check is due. The notice comes last,
    // after the changed hit points are already drawn and saved.
    if (dc)
        notice(l10n::trArgs(QStringLiteral("dndleft_concentration_check"),
                            {{QStringLiteral("dc"), QString::number(*dc)}}));
}

// Prompts with the present maximum as the starting value. An empty answer leaves the sheet
// untouched, without a redraw or a save.
QCoro::Task<> CharacterSheetView::editHpMax() {
    StillShown shown(this);
    const QString title = l10n::tr(QStringLiteral("dndedit_field_hp_max"));
    const std::optional<qint64> value = co_await promptInteger(title, sheet::hpMax(doc()));
    if (!shown || !value)
        co_return;
    sheet::setHpMax(d(), *value);
    refresh();
    persist();
}

// Asks a yes or no question and returns true only for the OK button. Cancelling, closing the
// dialog, or the view going away during the wait all give false, so a caller can treat false as
// "change nothing". The texts are taken by value, as the coroutine may outlive the caller's
// strings.
QCoro::Task<bool> CharacterSheetView::confirm(QString title, QString body) {
    StillShown shown(this);
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("sheet_confirm"), title, column);
    auto* text = new QLabel(body);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("sheet_confirm_cancel"));
    auto* ok = new QPushButton(l10n::tr(QStringLiteral("dndsheet_rest_confirm")));
    ok->setObjectName(QStringLiteral("sheet_confirm_ok"));
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    if (guard)
        dialog->deleteLater();
    co_return shown&& answer == QDialog::Accepted;
}

// Changes nothing until the user confirms. The view is tested once more here, since this coroutine
// resumes after its own wait and goes on to use members.
QCoro::Task<> CharacterSheetView::longRest() {
    StillShown shown(this);
    const QString title = l10n::tr(QStringLiteral("dndsheet_long_rest"));
    const QString body = l10n::tr(QStringLiteral("dndsheet_long_rest_body"));
    const bool go = co_await confirm(title, body);
    if (!shown || !go)
        co_return;
    sheet::longRest(d());
    refresh();
    persist();
    notice(l10n::tr(QStringLiteral("dndsheet_long_rest_done")));
}

QCoro::Task<> CharacterSheetView::shortRest() {
    StillShown shown(this);
    // Tested before the question is asked, so that nobody confirms a rest that cannot be taken.
    // One confirmed short rest spends one hit die.
    if (sheet::hitDiceLeft(doc()) < 1) {
        notice(l10n::tr(QStringLiteral("dndsheet_no_hit_dice")));
        co_return;
    }
    const QString title = l10n::tr(QStringLiteral("dndsheet_short_rest"));
    const QString body =
        l10n::trArgs(QStringLiteral("dndsheet_short_rest_body"),
                     {{QStringLiteral("die"), QString::number(sheet::hitDie(doc()))},
                      {QStringLiteral("con"), sheet::modStr(sheet::mod(doc(), QStringLiteral("con")))}});
    const bool go = co_await confirm(title, body);
    if (!shown || !go)
        co_return;
    // The dice may have been spent meanwhile by another action of the sheet.
    if (sheet::hitDiceLeft(doc()) < 1) {
        notice(l10n::tr(QStringLiteral("dndsheet_no_hit_dice")));
        co_return;
    }
    // The die size is read again here instead of reusing the one in the dialog text, because the
    // sheet may have changed during the wait. The last argument is what sets a short rest apart
    // from spendHitDie(), which passes false. The amount reported is the one the rules return, not
    // the bare roll.
    const qint64 heal = sheet::spendHitDie(d(), _rollDie(sheet::hitDie(doc())), true);
    refresh();
    persist();
    notice(l10n::trArgs(QStringLiteral("dndsheet_short_rest_done"),
                        {{QStringLiteral("hp"), QString::number(heal)}}));
}

// Spends one die at once, without asking. Nothing is awaited between the test and the change, so a
// single test is enough here and no guard for the view is needed, unlike in shortRest().
QCoro::Task<> CharacterSheetView::spendHitDie() {
    if (sheet::hitDiceLeft(doc()) < 1) {
        notice(l10n::tr(QStringLiteral("dndsheet_no_hit_dice")));
        co_return;
    }
    const qint64 heal = sheet::spendHitDie(d(), _rollDie(sheet::hitDie(doc())), false);
    refresh();
    persist();
    notice(l10n::trArgs(QStringLiteral("dndsheet_hit_die_done"),
                        {{QStringLiteral("hp"), QString::number(heal)}}));
}

// One roll feeds the animation, the rules and the chat text, so all three show the same number.
// The result is drawn and saved before the message is sent; a slow or failing send therefore
// doesn't hold back the change to the sheet, and no member is used after the wait.
QCoro::Task<> CharacterSheetView::rollDeathSave() {
    const qint64 roll = _rollDie(20);
    showDiceRollAnimation(this, l10n::tr(QStringLiteral("dndsheet_death_save")), {roll}, 20);
    const QString note = sheet::rollDeathSave(d(), roll);
    refresh();
    persist();
    const QString text = l10n::trArgs(QStringLiteral("dndsheet_death_roll_msg"),
                                      {{QStringLiteral("name"), _character.name},
                                       {QStringLiteral("die"), QString::number(roll)},
                                       {QStringLiteral("note"), note}});
    co_await sendRoll(text);
}

} // namespace belmiq

// The sheet's inventory tab: coins, carried items with their counts, equipping armour and
// weapons (which sets the armour class), using consumables, and the attack lines.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/item_browser_dialog.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Builds the inventory tab and applies what its controls do to the coins, the item list and the
// equipped gear. inventoryTab lays out the coins, the tools and one itemRow for each entry of
// sheet::items. The row's buttons hand their position back to changeQty, toggleEquipped or
// useItem, while the tools open the dialogs behind addItem, browseItems and importItems. Each
// change is written into the document through d() and followed by refresh() and persist(). The
// dialog coroutines read the document afresh after their wait, so that edits made meanwhile are
// kept.
QString invKey(const char* key) {
    return QString::fromLatin1(key);
}

// Runs its action when a watched widget is clicked.
class OpenOnRelease : public QObject {
public:
    OpenOnRelease(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , _action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            _action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _action;
};

// The button is created without a parent; the caller connects its click and puts it into a layout,
// which gives it one.
QToolButton* smallButton(const QString& objectName, const QString& text, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The dialog's buttons: cancel declines, the other one confirms.
void confirmRow(QDialog* dialog, QVBoxLayout* column, const QString& confirmLabel,
                const QString& confirmName) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    auto* ok = new QPushButton(confirmLabel);
    ok->setObjectName(confirmName);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    // These slots close the dialog with Rejected or Accepted, and addItem and importItems go on
    // only for Accepted.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}

} // namespace

QWidget* CharacterSheetView::inventoryTab() {
    const Json& data = doc();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_currency"))));
    auto* coins = new QHBoxLayout;
    const Json currency = sheet::objectAt(data, "currency");
    // The codes are string literals, so the pointer captured by the click handler stays valid
    // after the loop. Each code is also the key under which the amount is stored in currency.
    for (const char* code : {"pp", "gp", "ep", "sp", "cp"}) {
        auto* chip =
            new QPushButton(QStringLiteral("%1 %2").arg(sheet::intAt(currency, code, 0)).arg(invKey(code)));
        chip->setObjectName(QStringLiteral("coin_") + invKey(code));
        // A disabled button emits no click, so this is what keeps editCoin out of reach without
        // edit rights.
        chip->setEnabled(_canEdit);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; "
                                           "padding: 3px 10px; text-align: center; }")
                                .arg(AppColors::primaryDark().name()));
        connect(chip, &QPushButton::clicked, this,
                [this, code] { spawn(editCoin(invKey(code)), this, QStringLiteral("editing coins")); });
        coins->addWidget(chip);
    }
    coins->addStretch(1);
    column->addLayout(coins);
    auto* total = new QLabel(
        l10n::trArgs(QStringLiteral("dndtab_total_gp"), {{QStringLiteral("value"), sheet::totalGp(data)}}));
    total->setObjectName(QStringLiteral("total_gp"));
    total->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::primary().name()));
    column->addWidget(total);
    column->addSpacing(10);

    // Stays null without edit rights, and the section title is then given no tools.
    QWidget* tools = nullptr;
    if (_canEdit) {
        tools = new QWidget;
        auto* row = new QHBoxLayout(tools);
        row->setContentsMargins(0, 0, 0, 0);
        QToolButton* browse = smallButton(QStringLiteral("browse_items"), QStringLiteral("🔍"),
                                          l10n::tr(QStringLiteral("dndtab_browse_items")));
        connect(browse, &QToolButton::clicked, this,
                [this] { spawn(browseItems(), this, QStringLiteral("browsing items")); });
        row->addWidget(browse);
        QToolButton* import = smallButton(QStringLiteral("import_items"), QStringLiteral("⇩"),
                                          l10n::tr(QStringLiteral("dndtab_import_list")));
        QToolButton* add = smallButton(QStringLiteral("add_item"), QStringLiteral("+"),
                                       l10n::tr(QStringLiteral("dndtab_add_item")));
        connect(import, &QToolButton::clicked, this,
                [this] { spawn(importItems(), this, QStringLiteral("importing items")); });
        connect(add, &QToolButton::clicked, this,
                [this] { spawn(addItem(), this, QStringLiteral("adding an item")); });
        row->addWidget(import);
        row->addWidget(add);
    }
    column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_equipment")), tools));
    const QList<sheet::ItemEntry> entries = sheet::items(data);
    if (entries.isEmpty()) {
        auto* none = new QLabel(l10n::tr(QStringLiteral("dndtab_no_items")));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(none);
    }
    // The index goes into the row's click handlers, which later look it up in a new sheet::items
    // list. The rows therefore have to follow the order of that list, with no filtering or sorting
    // here.
    for (int i = 0; i < entries.size(); ++i)
        column->addWidget(itemRow(i, entries[i].name, entries[i].count));
    const auto [gp, lb] = sheet::inventoryTotals(data);
    // One known figure is enough for the line: a weight of 3 with a cost of 0 still shows both.
    if (gp != 0 || lb != 0) {
        auto* totals = new QLabel(l10n::trArgs(QStringLiteral("dndtab_total_gp_weight"),
                                               {{QStringLiteral("gp"), sheet::shortNumber(gp)},
                                                {QStringLiteral("lb"), sheet::shortNumber(lb)}}));
        totals->setObjectName(QStringLiteral("inventory_totals"));
        totals->setStyleSheet(
            QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(totals);
    }
    const QStringList attacks = sheet::strList(data, "attacks");
    if (!attacks.isEmpty()) {
        column->addSpacing(10);
        column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_attacks"))));
        for (const QString& attack : attacks)
            column->addWidget(new QLabel(QStringLiteral("• ") + attack));
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_inventory"));
}

// Works out from the name alone what the item is, and offers the matching controls. Armour is
// tested before weapons and weapons before healing, so a name that matches several gets the
// subtitle of the first.
QWidget* CharacterSheetView::itemRow(int position, const QString& name, qint64 count) {
    const Armor5e* armor = sheet::armorFor(name);
    const Weapon5e* weapon = sheet::weaponFor(name);
    const std::optional<QString> key = sheet::equipKey(name);
    // Equipping is stored by key and not by position, so entries whose names give the same key are
    // shown as equipped together. An item without a key is never equipped and gets no equip
    // button.
    const bool equipped = key && sheet::strList(doc(), "equipped").contains(*key);
    const std::optional<QString> heals = sheet::healingDice(name);
    QString subtitle;
    if (armor)
        subtitle = armor->describe();
    else if (weapon)
        subtitle = weapon->damage +
                   (weapon->ranged    ? QStringLiteral(" • ") + l10n::tr(QStringLiteral("dndtab_ranged"))
                    : weapon->finesse ? QStringLiteral(" • ") + l10n::tr(QStringLiteral("dndtab_finesse"))
                                      : QString());
    else if (heals)
        subtitle = l10n::trArgs(QStringLiteral("dndtab_heals"), {{QStringLiteral("value"), *heals}});
    if (equipped)
        subtitle += QStringLiteral(" • ") + l10n::tr(QStringLiteral("dndtab_equipped"));

    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("item_%1").arg(position));
    QColor border = AppColors::primaryDark();
    border.setAlphaF(0.6);
    // The object name in the selector keeps the border on the box itself: QLabel derives from
    // QFrame, so a bare QFrame rule would frame the labels inside as well. HexArgb is needed
    // because the default colour name drops the alpha; 0.6 comes out as a leading 99.
    box->setStyleSheet(QStringLiteral("QFrame#item_%1 { border: 1px solid %2; border-radius: 5px; }")
                           .arg(position)
                           .arg(border.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 3, 4, 3);
    auto* icon = new QLabel(armor    ? QStringLiteral("🛡")
                            : weapon ? QStringLiteral("⚔")
                                     : QStringLiteral("🎒"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(name);
    title->setObjectName(QStringLiteral("item_name"));
    texts->addWidget(title);
    if (!subtitle.isEmpty()) {
        auto* under = new QLabel(subtitle);
        under->setObjectName(QStringLiteral("item_subtitle"));
        under->setStyleSheet(
            QStringLiteral("font-size: 11px; color: %1;")
                .arg(equipped ? AppColors::primary().name() : AppColors::textSecondary().name()));
        texts->addWidget(under);
    }
    row->addLayout(texts, 1);
    // The name and its subtitle open the item's reference description.
    auto* opener = new OpenOnRelease(
        box, [this, name] { spawn(showItemInfo(this, name), this, QStringLiteral("showing an item")); });
    // This has to come after addLayout(texts), since joining the box's layout is what makes the
    // labels children of the box, where findChildren can see them. The icon has neither of the two
    // names and does not react.
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->objectName() == u"item_name" || label->objectName() == u"item_subtitle") {
            label->installEventFilter(opener);
            label->setCursor(Qt::PointingHandCursor);
        }
    // Without edit rights the row ends here with a plain count, so none of the controls below is
    // created.
    if (!_canEdit) {
        row->addWidget(new QLabel(QStringLiteral("×%1").arg(count)));
        return box;
    }
    if (sheet::isConsumable(name)) {
        QToolButton* use = smallButton(QStringLiteral("item_use"), QStringLiteral("🧪"),
                                       l10n::tr(QStringLiteral("dndtab_use")));
        connect(use, &QToolButton::clicked, this, [this, position, name] {
            spawn(useItem(position, name), this, QStringLiteral("using an item"));
        });
        row->addWidget(use);
    }
    if (key) {
        QToolButton* equip = smallButton(
            QStringLiteral("item_equip"), equipped ? QStringLiteral("✔") : QStringLiteral("○"),
            l10n::tr(equipped ? QStringLiteral("dndtab_unequip") : QStringLiteral("dndtab_equip")));
        if (equipped)
            equip->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary().name()));
        connect(equip, &QToolButton::clicked, this, [this, position] { toggleEquipped(position); });
        row->addWidget(equip);
    }
    QToolButton* minus = smallButton(QStringLiteral("item_minus"), QStringLiteral("−"), QString());
    auto* shown = new QLabel(QString::number(count));
    shown->setObjectName(QStringLiteral("item_count"));
    shown->setStyleSheet(QStringLiteral("font-weight: bold;"));
    QToolButton* plus = smallButton(QStringLiteral("item_plus"), QStringLiteral("+"), QString());
    QToolButton* remove = tabletopIconButton(QStringLiteral("item_remove"), QStringLiteral("close"),
                                             l10n::tr(QStringLiteral("remove")), AppColors::danger());
    // At a count of 1 the minus button takes the entry out of the list, as changeQty keeps no
    // entry at zero.
    connect(minus, &QToolButton::clicked, this, [this, position] { changeQty(position, -1); });
    connect(plus, &QToolButton::clicked, this, [this, position] { changeQty(position, 1); });
    // The count is read at the click and not when the row is built, so that the whole current
    // amount is subtracted: 4 and −4 give 0, which removes the entry. For a position that no
    // longer exists changeQty returns without a change.
    connect(remove, &QToolButton::clicked, this,
            [this, position] { changeQty(position, -sheet::items(doc()).value(position).count); });
    row->addWidget(minus);
    row->addWidget(shown);
    row->addWidget(plus);
    row->addWidget(remove);
    return box;
}

// Adds change to one entry and writes the whole list back. A count of 3 with −1 becomes 2, while a
// result of 0 or less removes the entry and moves the later ones up by one position. Positions out
// of range are ignored.
void CharacterSheetView::changeQty(int position, qint64 change) {
    QList<sheet::ItemEntry> entries = sheet::items(doc());
    if (position < 0 || position >= entries.size())
        return;
    const qint64 count = entries[position].count + change;
    if (count > 0)
        entries[position].count = count;
    else
        entries.removeAt(position);
    sheet::writeItems(d(), entries);
    refresh();
    persist();
}

// Turns the position into the item's name, since sheet::toggleEquip works by name. A position out
// of range changes nothing.
void CharacterSheetView::toggleEquipped(int position) {
    const QList<sheet::ItemEntry> entries = sheet::items(doc());
    if (position < 0 || position >= entries.size())
        return;
    sheet::toggleEquip(d(), entries[position].name);
    refresh();
    persist();
}

QCoro::Task<> CharacterSheetView::useItem(int position, QString name) {
    StillShown shown(this);
    QString text;
    // Healing items roll their dice and change the hit points; other consumables are just
    // announced and used up.
    if (const std::optional<QString> dice = sheet::healingDice(name)) {
        const DiceExpressionRoll roll = _rollExpr(*dice);
        const qint64 total = roll.total;
        const QString breakdown = roll.breakdown;
        // Healing stops at the maximum: 5 current points plus a roll of 9 with a maximum of 12
        // gives 12. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow. Nothing is saved here, because the changeQty call below
        // stores the new hit points along with the item count.
        sheet::setHp(
            d(), std::clamp<qint64>(sheet::hpCur(doc()) + total, 0, std::max<qint64>(0, sheet::hpMax(doc()))),
            std::nullopt);
        text = l10n::trArgs(QStringLiteral("dndtab_potion_heal_msg"),
                            {{QStringLiteral("character"), _character.name},
                             {QStringLiteral("item"), name},
                             {QStringLiteral("heal"), QString::number(total)},
                             {QStringLiteral("detail"), breakdown}});
    } else {
        text = l10n::trArgs(QStringLiteral("dndtab_item_use_msg"),
                            {{QStringLiteral("character"), _character.name}, {QStringLiteral("item"), name}});
    }
    // The item is used up before the announcement goes out, so that neither a failed post nor
    // closing the sheet meanwhile leaves it in the bag.
    changeQty(position, -1);
    co_await sendRoll(text);
}

// Appends a new inventory line without looking for an entry of the same name, whereas browseItems
// raises the count of an existing one.
QCoro::Task<> CharacterSheetView::addItem() {
    StillShown shown(this);
    QVBoxLayout* column = nullptr;
    QDialog* dialog =
        titledDialog(QStringLiteral("add_item_dialog"), l10n::tr(QStringLiteral("dndtab_add_item")), column);
    auto* row = new QHBoxLayout;
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("add_item_name"));
    name->setPlaceholderText(l10n::tr(QStringLiteral("dndtab_name")));
    auto* qty = new QLineEdit(QStringLiteral("1"));
    qty->setObjectName(QStringLiteral("add_item_qty"));
    qty->setFixedWidth(56);
    qty->setAlignment(Qt::AlignCenter);
    qty->setPlaceholderText(l10n::tr(QStringLiteral("dndtab_quantity")));
    row->addWidget(name, 1);
    row->addWidget(qty);
    column->addLayout(row);
    confirmRow(dialog, column, l10n::tr(QStringLiteral("dndtab_add")), QStringLiteral("add_item_confirm"));
    connect(name, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // The focus is set from the event loop, since the dialog is not open yet at this point. With
    // the field as context object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    // The fields are read only while the guard still holds the dialog, as they go away with it.
    const QString text = guard ? name->text().trimmed() : QString();
    bool ok = false;
    qint64 count = guard ? qty->text().trimmed().toLongLong(&ok) : 1;
    // Text that is no number, or one too large for 64 bits, counts as 1, and so does a dialog that
    // has vanished.
    if (!ok)
        count = 1;
    if (guard)
        dialog->deleteLater();
    if (!shown || answer != QDialog::Accepted || text.isEmpty())
        co_return;
    // The list is a copy, put back as a whole below. A missing inventory, or one that is not an
    // array, starts as an empty list.
    const Json* stored = sheet::member(doc(), "inventory");
    Json list = stored && stored->is_array() ? *stored : Json::array();
    // The count becomes part of the text: "Rope" with 3 is stored as "Rope ×3". A count of 1, 0 or
    // less stores the bare name.
    list.push_back((count <= 1 ? text : text + QStringLiteral(" ×") + QString::number(count)).toStdString());
    d()["inventory"] = list;
    refresh();
    persist();
}

QCoro::Task<> CharacterSheetView::browseItems() {
    StillShown shown(this);
    const std::optional<QString> chosen = co_await showItemBrowser(this);
    if (!shown || !chosen)
        co_return;
    QList<sheet::ItemEntry> entries = sheet::items(doc());
    bool found = false;
    // The comparison ignores case, so choosing "Rope" raises an existing "rope" from 1 to 2
    // instead of adding a second entry. The loop stops at the first match, so exactly one entry
    // grows.
    for (sheet::ItemEntry& entry : entries)
        if (entry.name.compare(*chosen, Qt::CaseInsensitive) == 0) {
            ++entry.count;
            found = true;
            break;
        }
    if (!found)
        entries << sheet::ItemEntry{*chosen, 1};
    sheet::writeItems(d(), entries);
    refresh();
    persist();
    // The item is saved before its cost and weight are looked up, so it appears without waiting
    // and stays even if the lookup fails.
    spawn(fetchItemMeta(*chosen), this, QStringLiteral("fetching an item's cost"));
}

// Adds an item's cost and weight to item_meta if the reference has them. The name is held by value
// because the coroutine outlives the call that started it, and a failed lookup, a record that is
// no object or one without usable data leaves the sheet unchanged.
QCoro::Task<> CharacterSheetView::fetchItemMeta(QString name) {
    StillShown shown(this);
    Json record;
    try {
        Json found = co_await SrdService::equipment(SrdService::spellIndexFromName(name));
        record = std::move(found);
    } catch (...) {
        co_return; // cost and weight stay unknown
    }
    if (!shown || !record.is_object())
        co_return;
    if (const std::optional<Json> meta = sheet::itemMeta(record)) {
        // The map is read after the lookup, so entries that other lookups stored meanwhile are
        // kept when it is written back.
        Json all = sheet::objectAt(doc(), "item_meta");
        all[name.toStdString()] = *meta;
        d()["item_meta"] = all;
        refresh();
        persist();
    }
}

QCoro::Task<> CharacterSheetView::importItems() {
    StillShown shown(this);
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("import_items_dialog"),
                                   l10n::tr(QStringLiteral("dndtab_import_equipment")), column);
    auto* field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("import_items_text"));
    field->setPlaceholderText(l10n::tr(QStringLiteral("dndtab_import_hint")));
    // Leaves room for four lines and a small margin: a line spacing of 17 pixels gives 17 * 4 + 12
    // = 80.
    field->setMinimumHeight(field->fontMetrics().lineSpacing() * 4 + 12);
    column->addWidget(field);
    confirmRow(dialog, column, l10n::tr(QStringLiteral("dndtab_add")),
               QStringLiteral("import_items_confirm"));
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    const QString text = guard ? field->toPlainText() : QString();
    if (guard)
        dialog->deleteLater();
    // The trimmed text serves only to tell whether something was entered; the import below gets
    // the text as typed.
    if (!shown || answer != QDialog::Accepted || text.trimmed().isEmpty())
        co_return;
    // The current items are read after the dialog has closed and passed in with the text, so the
    // import builds on the list as it is now.
    sheet::writeItems(d(), sheet::importItems(sheet::items(doc()), text));
    refresh();
    persist();
}

QCoro::Task<> CharacterSheetView::editCoin(QString code) {
    StillShown shown(this);
    const QString title =
        l10n::trArgs(QStringLiteral("dndtab_currency_label"), {{QStringLiteral("code"), code}});
    // This amount only fills the prompt. The currency object is read again after the wait, so that
    // a change to another coin meanwhile is not overwritten with old values.
    const qint64 current = sheet::intAt(sheet::objectAt(doc(), "currency"), code.toStdString(), 0);
    const std::optional<qint64> value = co_await promptInteger(title, current);
    if (!shown || !value)
        co_return;
    Json currency = sheet::objectAt(doc(), "currency");
    // Amounts are kept between 0 and a million: −5 is stored as 0 and 2,500,000 as 1,000,000.
    currency[code.toStdString()] = std::clamp<qint64>(*value, 0, 1'000'000);
    d()["currency"] = currency;
    refresh();
    persist();
}

} // namespace belmiq

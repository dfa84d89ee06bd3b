/*
 * One dialog lists the reference equipment and magic items and hands back the name of the one
 * picked; a second shows a single item's details. The list is loaded when the dialog is built, and
 * redraw() rebuilds the table from the loaded items, the search text and the filter whenever one
 * of them changes. A list entry gives the table a name and an index, so a row starts with dashes
 * and fillVisibleRows() fetches its record once it comes into view. Answers may arrive after a
 * widget is gone, so the coroutines check a QPointer after waiting.
 */
#include "features/dnd/widgets/item_browser_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QString itemNested(const Json& record, const char* outer, const char* inner) {
    const Json* object = sheet::member(record, outer);
    return object && object->is_object() ? sheet::textAt(*object, inner) : QString();
}

QString itemTextForm(const Json* value) {
    return value ? jsonTextForm(*value) : QString();
}

// A browser row: picks its item when clicked anywhere but its info button.
class ItemBrowserRow : public QFrame {
public:
    explicit ItemBrowserRow(std::function<void()> onPick)
        : _onPick(std::move(onPick)) {
        setCursor(Qt::PointingHandCursor);
    }
    // Set by fillVisibleRows() when it starts to fetch the record, so that scrolling back over the
    // row does not fetch it again.
    bool requested = false;

protected:
    // Taken, so that the release comes back here and not to what lies beneath.
    void mousePressEvent(QMouseEvent* event) override {
        if (_onPick && event->button() == Qt::LeftButton)
            event->accept();
        else
            QFrame::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onPick();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onPick;
};

QProgressBar* itemBusyBar(const QString& objectName) {
    auto* progress = new QProgressBar;
    progress->setObjectName(objectName);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    return progress;
}

QLabel* itemSecondaryLabel(const QString& objectName, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    return label;
}

} // namespace

// The category "Weapon" with the weapon category "Martial" reads "Weapon • Martial"; without a
// weapon category the first stands alone, and a record with neither shows a dash.
QString itemTypeText(const Json& record) {
    QString type = itemNested(record, "equipment_category", "name");
    if (const QString weapon = sheet::textAt(record, "weapon_category"); !weapon.isEmpty())
        type += QStringLiteral(" • ") + weapon;
    return type.isEmpty() ? QStringLiteral("-") : type;
}

QString itemCostText(const Json& record) {
    const Json* cost = sheet::member(record, "cost");
    if (!cost)
        return QStringLiteral("-");
    return itemTextForm(sheet::member(*cost, "quantity")) + u' ' + itemTextForm(sheet::member(*cost, "unit"));
}

QString itemWeightText(const Json& record) {
    const Json* weight = sheet::member(record, "weight");
    return weight ? jsonTextForm(*weight) + QStringLiteral(" lb") : QStringLiteral("-");
}

// The dexterity part follows the base only if dex_bonus is the boolean true, and the cap is looked
// at just in that case. A base of 14 with dex_bonus true and max_bonus 2 gives 14, the dexterity
// label and the cap text with 2; a base of 18 with dex_bonus false gives "18".
QString itemArmorClassText(const Json& record) {
    const Json* ac = sheet::member(record, "armor_class");
    if (!ac)
        return QString();
    QString text = itemTextForm(sheet::member(*ac, "base"));
    const Json* dex = sheet::member(*ac, "dex_bonus");
    if (dex && dex->is_boolean() && dex->get<bool>()) {
        text += QStringLiteral(" + ") + l10n::tr(QStringLiteral("dnditem_ac_dex"));
        if (const Json* max = sheet::member(*ac, "max_bonus"))
            text += u' ' + l10n::trArgs(QStringLiteral("dnditem_ac_max"),
                                        {{QStringLiteral("value"), jsonTextForm(*max)}});
    }
    return text;
}

// Compared in lower case, so "Very Rare" and "very rare" get the same colour. Common, unknown and
// empty rarities fall through to the secondary text colour.
QColor itemRarityColor(const QString& rarity) {
    const QString lower = rarity.toLower();
    if (lower == u"uncommon")
        return QColor(0xFF4CAF50);
    if (lower == u"rare")
        return QColor(0xFF2196F3);
    if (lower == u"very rare")
        return QColor(0xFF9C27B0);
    if (lower == u"legendary")
        return QColor(0xFFFF9800);
    if (lower == u"artifact")
        return QColor(0xFFF44336);
    return AppColors::textSecondary();
}

// The pattern covers the whole text and takes lower-case letters, digits and hyphens after the
// slash: "equipment/longsword" passes unchanged, while "Longsword" or "Sword/Shield" goes through
// the slug conversion.
QString itemLookupKey(const QString& nameOrIndex) {
    // A listed item's key is fetched as it is; any other text, a typed name with a "/" in it
    // too, is turned into a slug.
    static const QRegularExpression listed(QStringLiteral("^(equipment|magic-items)/[a-z0-9-]+$"));
    return listed.match(nameOrIndex).hasMatch() ? nameOrIndex : SrdService::spellIndexFromName(nameOrIndex);
}

// The controls come first because redraw() needs _chips and _column. redraw() runs before load()
// so that the loading bar is in place while the list is fetched.
ItemBrowserDialog::ItemBrowserDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("item_browser"));
    setFixedSize(620, 580);
    _column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("item_browser_search"));
    search->setPlaceholderText(QStringLiteral("🔍 ") + l10n::tr(QStringLiteral("dnditem_search_hint")));
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _query = text;
        redraw();
    });
    top->addWidget(search, 1);
    _chips = new QWidget;
    auto* chips = new QHBoxLayout(_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    // redraw() pairs these chips with its own values by position, so the order here (no filter,
    // mundane, magic) must match the one there.
    const QList<std::pair<const char*, std::optional<bool>>> filters{{"dnditem_filter_all", std::nullopt},
                                                                     {"dnditem_filter_mundane", false},
                                                                     {"dnditem_filter_magic", true}};
    for (const auto& [key, value] : filters) {
        auto* chip = new QPushButton(l10n::tr(QLatin1String(key)));
        chip->setObjectName(QStringLiteral("item_filter_") +
                            QLatin1String(key).mid(QStringLiteral("dnditem_filter_").size()));
        chip->setCheckable(true);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %3; border: 1px solid %1; border-radius: 11px;"
                                         " padding: 2px 10px; }"
                           " QPushButton:checked { background: %2; color: white; border-color: %2; }")
                .arg(AppColors::divider().name(), AppColors::primary().name(), AppColors::onSurface().name()));
        connect(chip, &QPushButton::clicked, this, [this, value = value] { setMagicFilter(value); });
        chips->addWidget(chip);
    }
    top->addWidget(_chips);
    _column->addLayout(top);
    auto* headings = new QGridLayout;
    int column = 0;
    // The stretches 5, 4, 2, 2, 2 are repeated for the rows in redraw(), as each row has a grid of
    // its own; change both together or the headings no longer stand over their cells.
    for (const auto& [key, stretch] : {std::pair{"dnditem_col_name", 5}, std::pair{"dnditem_col_type", 4},
                                       std::pair{"dnditem_col_cost", 2}, std::pair{"dnditem_col_weight", 2},
                                       std::pair{"dnditem_col_rarity", 2}}) {
        auto* heading = new QLabel(l10n::tr(QLatin1String(key)));
        heading->setStyleSheet(
            QStringLiteral("font-size: 9px; font-weight: bold; letter-spacing: 0.5px; color: %1;")
                .arg(AppColors::textSecondary().name()));
        headings->addWidget(heading, 0, column);
        headings->setColumnStretch(column++, stretch);
    }
    // After the loop column is 5: an empty sixth column as wide as the rows' info button, which
    // keeps the other five in line.
    headings->setColumnMinimumWidth(column, 32);
    headings->setContentsMargins(6, 0, 6, 0);
    _column->addLayout(headings);
    QMetaObject::invokeMethod(search, "setFocus", Qt::QueuedConnection);
    redraw();
    spawn(load(), this, QStringLiteral("loading items"));
}

void ItemBrowserDialog::setMagicFilter(std::optional<bool> magic) {
    _magicFilter = magic;
    redraw();
}

// If the dialog still exists when the answer comes, either _items or _error is set, and redraw()
// shows the table or the message accordingly. While both are empty it shows the loading bar.
QCoro::Task<> ItemBrowserDialog::load() {
    QPointer<ItemBrowserDialog> self(this);
    try {
        QList<SrdMonsterRef> items = co_await SrdService::equipmentList();
        if (!self)
            co_return;
        _items = std::move(items);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        _error = QString::fromUtf8(error.what());
    } catch (...) {
        if (!self)
            co_return;
        // This exception has no text to show, but _error must still hold a value, or redraw()
        // would go on showing the loading bar.
        _error = QString();
    }
    redraw();
}

void ItemBrowserDialog::redraw() {
    const QList<QPushButton*> chips = _chips->findChildren<QPushButton*>();
    const std::optional<bool> values[] = {std::nullopt, false, true};
    // A click has already toggled its chip, so the checks are set again from the filter, and
    // clicking the active chip leaves it checked. An empty optional differs from one holding
    // false, so "all" and "mundane" are not confused.
    for (int i = 0; i < chips.size() && i < 3; ++i)
        chips[i]->setChecked(values[i] == _magicFilter);
    if (_body) {
        // Out of the dialog at once, so that nothing finds the old controls; deleted once idle.
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    // The old scroll area may be the body just given up. With the pointer cleared,
    // fillVisibleRows() and eventFilter() do nothing until a new list exists.
    _area = nullptr;
    if (_error) {
        _body = itemSecondaryLabel(
            QStringLiteral("item_browser_error"),
            l10n::trArgs(QStringLiteral("dnditem_error"), {{QStringLiteral("error"), *_error}}));
    } else if (!_items) {
        _body = new QWidget;
        auto* column = new QVBoxLayout(_body);
        column->addStretch(1);
        column->addWidget(itemBusyBar(QStringLiteral("item_browser_loading")));
        column->addStretch(1);
    } else {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        const QString query = _query.toLower();
        for (const SrdMonsterRef& item : *_items) {
            if (!item.name.toLower().contains(query))
                continue;
            // The kind is read from the index's prefix. With the filter on false,
            // "magic-items/bag-of-holding" gives true, which differs from false, so the item is
            // skipped; "equipment/longsword" stays.
            if (_magicFilter && item.index.startsWith(QStringLiteral("magic-items/")) != *_magicFilter)
                continue;
            QPointer<ItemBrowserDialog> self(this);
            auto* row = new ItemBrowserRow([self, name = item.name] {
                if (!self)
                    return;
                self->_picked = name;
                self->accept();
            });
            row->setObjectName(QStringLiteral("item_row"));
            row->setProperty("itemIndex", item.index);
            row->setStyleSheet(QStringLiteral("#item_row { border-bottom: 0.5px solid %1; }")
                                   .arg(AppColors::onSurface10().name(QColor::HexArgb)));
            auto* grid = new QGridLayout(row);
            grid->setContentsMargins(6, 4, 6, 4);
            auto* name = new QLabel(item.name);
            name->setObjectName(QStringLiteral("item_name"));
            name->setStyleSheet(QStringLiteral("font-weight: 600;"));
            grid->addWidget(name, 0, 0);
            int column = 1;
            // fillRow() finds these labels by object name and uses them without a null check, so
            // the names must match there.
            for (const char* cell : {"item_type", "item_cost", "item_weight", "item_rarity"}) {
                auto* label = new QLabel(QStringLiteral("-"));
                label->setObjectName(QLatin1String(cell));
                grid->addWidget(label, 0, column++);
            }
            const int stretches[] = {5, 4, 2, 2, 2};
            for (int i = 0; i < 5; ++i)
                grid->setColumnStretch(i, stretches[i]);
            auto* info = new QToolButton;
            info->setObjectName(QStringLiteral("item_info"));
            info->setText(QStringLiteral("ⓘ"));
            info->setAutoRaise(true);
            info->setFixedWidth(32);
            connect(info, &QToolButton::clicked, this, [this, index = item.index] {
                spawn(showItemInfo(this, index), this, QStringLiteral("showing an item"));
            });
            grid->addWidget(info, 0, 5);
            rows->addWidget(row);
        }
        rows->addStretch(1);
        _area = new QScrollArea;
        _area->setWidgetResizable(true);
        _area->setFrameShape(QFrame::NoFrame);
        _area->setWidget(list);
        connect(_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillVisibleRows(); });
        // The rows have their places once the list is laid out.
        list->installEventFilter(this);
        _body = _area;
    }
    _column->addWidget(_body, 1);
    // Queued because the layout has yet to place the new rows, and the fill tests their
    // rectangles. For the error and loading bodies it finds no area and returns.
    QMetaObject::invokeMethod(
        this, [this] { fillVisibleRows(); }, Qt::QueuedConnection);
    emit changed();
}

// The comparison with the current list ignores an old one still waiting for deletion. The event is
// passed on, so the list handles its resize as usual.
bool ItemBrowserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && _area && watched == _area->widget())
        QMetaObject::invokeMethod(
            this, [this] { fillVisibleRows(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// Works in the list's own coordinates: the scroll value is the top edge of what is shown. At value
// 300 with a viewport 400 high, rows touching y 300 to 699 are fetched and the rest wait.
void ItemBrowserDialog::fillVisibleRows() {
    if (!_area || !_area->widget())
        return;
    const QRect visible(QPoint(0, _area->verticalScrollBar()->value()), _area->viewport()->size());
    for (QObject* child : _area->widget()->children()) {
        auto* row = dynamic_cast<ItemBrowserRow*>(child);
        if (!row || row->requested || !row->geometry().intersects(visible))
            continue;
        // Marked before the fetch starts, as more scroll and resize calls can come while it runs.
        // A failed fetch leaves the mark, so the dashes stay until redraw() makes a new row.
        row->requested = true;
        spawn(fillRow(row, row->property("itemIndex").toString()), row,
              QStringLiteral("filling an item row"));
    }
}

// The index is taken by value because the coroutine must own it across the wait; a reference to
// the caller's temporary would dangle.
QCoro::Task<> ItemBrowserDialog::fillRow(QWidget* row, QString index) {
    QPointer<QWidget> guard(row);
    Json record;
    try {
        Json found = co_await SrdService::equipment(index);
        record = std::move(found);
    } catch (...) {
        co_return; // the row keeps its dashes
    }
    // Typing in the search or changing the filter can delete the row during the wait, so the guard
    // is checked before its labels are looked up.
    if (!guard || !record.is_object())
        co_return;
    row->findChild<QLabel*>(QStringLiteral("item_type"))->setText(itemTypeText(record));
    row->findChild<QLabel*>(QStringLiteral("item_cost"))->setText(itemCostText(record));
    row->findChild<QLabel*>(QStringLiteral("item_weight"))->setText(itemWeightText(record));
    const QString rarity = itemNested(record, "rarity", "name");
    auto* rarityLabel = row->findChild<QLabel*>(QStringLiteral("item_rarity"));
    rarityLabel->setText(rarity.isEmpty() ? QStringLiteral("-") : rarity);
    rarityLabel->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;")
                                   .arg(AppColors::statusText(itemRarityColor(rarity)).name()));
}

// The QPointer turns null if the dialog is destroyed during the wait, for instance with its parent
// window; that counts as nothing picked. The name is read before deleteLater() gives the dialog
// up.
QCoro::Task<std::optional<QString>> showItemBrowser(QWidget* context) {
    QPointer<ItemBrowserDialog> dialog = new ItemBrowserDialog(context ? context->window() : nullptr);
    co_await openDialogAndWait(dialog);
    std::optional<QString> picked = dialog ? dialog->picked() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

// The dialog starts with a busy bar, which fill replaces when the record arrives or the fetch
// fails. Loading runs beside the wait for closing, so the dialog can be dismissed before an answer
// comes.
QCoro::Task<> showItemInfo(QWidget* context, QString nameOrIndex) {
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("item_info_dialog"));
    dialog->setMaximumSize(420, 520);
    dialog->resize(420, 140);
    auto* column = new QVBoxLayout(dialog);
    auto* loading = itemBusyBar(QStringLiteral("item_info_loading"));
    column->addStretch(1);
    column->addWidget(loading);
    column->addStretch(1);
    const QString key = itemLookupKey(nameOrIndex);
    // The column and loading pointers are plain ones to things the dialog owns, so the check of
    // dialog has to come before their use.
    const auto fill = [dialog, column, loading, nameOrIndex](std::optional<Json> record) {
        if (!dialog)
            return;
        loading->hide();
        // This clears the stretches and the bar's layout item. Deleting a layout item does not
        // delete its widget, so the hidden bar stays a child of the dialog.
        while (QLayoutItem* item = column->takeAt(0))
            delete item;
        if (!record || !record->is_object()) {
            column->addWidget(itemSecondaryLabel(QStringLiteral("item_info_message"),
                                                 l10n::tr(QStringLiteral("dnditem_no_desc"))));
            return;
        }
        const QString name = sheet::textAt(*record, "name");
        QLabel* title = tabletopTitle(QStringLiteral("item_info_title"), name.isEmpty() ? nameOrIndex : name);
        column->addWidget(title);
        auto* subtitle = new QLabel(itemNested(*record, "equipment_category", "name"));
        subtitle->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::primary().name()));
        column->addWidget(subtitle);
        auto* meta = new QGridLayout;
        meta->setColumnMinimumWidth(0, 90);
        meta->setColumnStretch(1, 1);
        int row = 0;
        // The row number moves on only when a line is added, so skipped values leave no gap.
        // Damage with neither dice nor type yields a single space, which the trim reduces to
        // nothing.
        const auto line = [&](const char* labelKey, const QString& value) {
            if (value.trimmed().isEmpty())
                return;
            auto* label = new QLabel(l10n::tr(QLatin1String(labelKey)));
            label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
            auto* text = new QLabel(value);
            text->setObjectName(QStringLiteral("item_meta_") +
                                QLatin1String(labelKey).mid(QStringLiteral("dnditem_meta_").size()));
            text->setWordWrap(true);
            meta->addWidget(label, row, 0, Qt::AlignTop);
            meta->addWidget(text, row++, 1);
        };
        const Json* cost = sheet::member(*record, "cost");
        const QString quantity = cost ? itemTextForm(sheet::member(*cost, "quantity")) : QString();
        // The dash makes the cost line appear even for a record without a cost, unlike the lines
        // below, which need their member.
        line("dnditem_meta_cost", (quantity.isEmpty() ? QStringLiteral("-") : quantity) + u' ' +
                                      (cost ? itemTextForm(sheet::member(*cost, "unit")) : QString()));
        if (const Json* weight = sheet::member(*record, "weight"))
            line("dnditem_meta_weight", l10n::trArgs(QStringLiteral("dnditem_weight_value"),
                                                     {{QStringLiteral("value"), jsonTextForm(*weight)}}));
        if (sheet::member(*record, "damage")) {
            const Json damage = sheet::objectAt(*record, "damage");
            line("dnditem_meta_damage",
                 sheet::textAt(damage, "damage_dice") + u' ' + itemNested(damage, "damage_type", "name"));
        }
        if (sheet::member(*record, "armor_class"))
            line("dnditem_meta_ac", itemArmorClassText(*record));
        column->addLayout(meta);
        QStringList paragraphs;
        if (const Json* desc = sheet::member(*record, "desc"); desc && desc->is_array())
            for (const Json& paragraph : *desc)
                paragraphs << jsonTextForm(paragraph);
        if (!paragraphs.isEmpty()) {
            auto* rule = new QFrame;
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name()));
            column->addWidget(rule);
            column->addWidget(
                tabletopTextArea(QStringLiteral("item_info_text"), paragraphs.join(QStringLiteral("\n\n"))),
                1);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
        close->setObjectName(QStringLiteral("item_info_close"));
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
        buttons->addWidget(close);
        column->addLayout(buttons);
        dialog->resize(420, paragraphs.isEmpty() ? 240 : 480);
    };
    // The lambda captures nothing and gets the key and callback as parameters: parameters are
    // copied into the coroutine's frame, while the temporary lambda object, and any captures with
    // it, is gone once this statement ends.
    spawn(
        [](QString lookup, std::function<void(std::optional<Json>)> done) -> QCoro::Task<> {
            // A failed fetch ends as none, which fill shows with the same message as a record that
            // is not an object.
            std::optional<Json> record;
            try {
                Json found = co_await SrdService::equipment(lookup);
                record = std::move(found);
            } catch (...) {
                record.reset();
            }
            done(std::move(record));
        }(key, fill),
        dialog, QStringLiteral("loading an item"));
    co_await openDialogAndWait(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace belmiq

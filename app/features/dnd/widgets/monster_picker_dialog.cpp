/*
 * The dialog lets the user pick a monster from one of two lists, SRD or 5etools, the latter split
 * by source. A change of mode or source starts load(), which fetches what that mode needs, stores
 * it in members and calls refill(). refill() turns this state into the visible page: the failure
 * message, the filtered list or the busy ring. Typing in the search calls refill() alone, so it
 * works on what is already loaded.
 */
#include "features/dnd/widgets/monster_picker_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

// The rating may be a plain value or an object with a "cr" of its own: "1/4" gives "1/4", and
// {"cr": "5", "lair": "6"} gives "5". A missing or null rating gives "?" at either level.
QString fiveToolsRating(const Json& monster) {
    const auto cr = monster.find("cr");
    if (cr == monster.end() || cr->is_null())
        return QStringLiteral("?");
    if (!cr->is_object())
        return jsonTextForm(*cr);
    const auto inner = cr->find("cr");
    return inner == cr->end() || inner->is_null() ? QStringLiteral("?") : jsonTextForm(*inner);
}

namespace {

QString chipStyle() {
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 12px; padding: 3px 10px; color: %2;"
               " background: transparent; }"
               "QPushButton:checked { background: %3; color: %4; border-color: %3; }")
        .arg(AppColors::onSurface24().name(QColor::HexArgb), AppColors::onSurface().name(),
             AppColors::primary().name(), AppColors::onFill(AppColors::primary()).name());
}

QString nameOf(const Json& monster) {
    const auto name = monster.find("name");
    return name == monster.end() || name->is_null() ? QString() : jsonTextForm(*name);
}

} // namespace

MonsterPickerDialog::MonsterPickerDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("monster_picker"));
    resize(440, 560);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("monster_picker_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("dndpanel_search_monster")));
    _search->addAction(tabletopIconSet(QStringLiteral("globe"), AppColors::onSurface60(), 16),
                       QLineEdit::LeadingPosition);
    top->addWidget(_search, 1);
    _srdChip = new QPushButton(QStringLiteral("SRD"));
    _srdChip->setObjectName(QStringLiteral("monster_picker_srd"));
    _ftChip = new QPushButton(QStringLiteral("5etools"));
    _ftChip->setObjectName(QStringLiteral("monster_picker_5etools"));
    for (QPushButton* chip : {_srdChip, _ftChip}) {
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle());
        top->addWidget(chip);
    }
    column->addLayout(top);
    _sources = new QComboBox;
    _sources->setObjectName(QStringLiteral("monster_picker_source"));
    _sources->hide();
    column->addWidget(_sources);
    _body = new QStackedWidget;
    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("monster_picker_list"));
    _message = new QLabel;
    _message->setObjectName(QStringLiteral("monster_picker_error"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    auto* busy = new BusyRing(24);
    auto* busyPage = new QWidget;
    auto* busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    // The order of the pages matters: refill() shows the busy page by its index, 2.
    _body->addWidget(_list);
    _body->addWidget(_message);
    _body->addWidget(busyPage);
    column->addWidget(_body, 1);

    connect(_search, &QLineEdit::textChanged, this, &MonsterPickerDialog::refill);
    connect(_srdChip, &QPushButton::clicked, this, [this] { setFiveToolsMode(false); });
    connect(_ftChip, &QPushButton::clicked, this, [this] { setFiveToolsMode(true); });
    // The activated signal comes from the user's choice and not from changes made in code, so
    // refill() can clear and refill the box without starting another load.
    connect(_sources, &QComboBox::activated, this,
            [this](int index) { chooseSource(_sources->itemData(index).toString()); });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The stored number is a position in the full list of the current mode, not a row of the
        // filtered view. It is checked against that list's size before use.
        const int at = item->data(Qt::UserRole).toInt();
        if (!_fiveTools && _srd && at < _srd->size())
            _picked = PickedMonster((*_srd)[at]);
        else if (_fiveTools && _monsters && at < _monsters->size())
            _picked = PickedMonster((*_monsters)[at]);
        else
            return;
        accept();
    });
    _search->setFocus();
    spawn(load(), this, QStringLiteral("loading monsters"));
}

// The other mode's list is kept, so switching back shows it at once while load() fetches it again.
void MonsterPickerDialog::setFiveToolsMode(bool fiveTools) {
    _fiveTools = fiveTools;
    spawn(load(), this, QStringLiteral("loading monsters"));
}

// The old source's monsters are dropped so that the busy page shows, not a list that no longer
// fits the chosen source.
void MonsterPickerDialog::chooseSource(const QString& source) {
    _source = source;
    _monsters.reset();
    spawn(load(), this, QStringLiteral("loading monsters"));
}

// The first refill() clears an earlier failure from view and shows the busy page if there is no
// list yet. After a wait, shown is checked before the dialog's members are touched.
QCoro::Task<> MonsterPickerDialog::load() {
    StillShown shown(this);
    _failure.reset();
    refill();
    try {
        if (!_fiveTools) {
            QList<SrdMonsterRef> list = co_await SrdService::monsters();
            if (!shown)
                co_return;
            _srd = std::move(list);
        } else {
            if (!_index) {
                QHash<QString, QString> index = co_await SrdService::fiveToolsBestiaryIndex();
                if (!shown)
                    co_return;
                // Thrown before _index is set, so the next load asks for the index again.
                if (index.isEmpty())
                    throw JsonFormatError("the bestiary index is empty");
                _index = std::move(index);
                // The file's own order, for the entry used when the chosen source is missing.
                const Json file = co_await SrdService::fiveToolsJson(QStringLiteral("bestiary/index.json"));
                if (!shown)
                    co_return;
                _indexOrder.clear();
                for (auto it = file.begin(); it != file.end(); ++it)
                    _indexOrder << QString::fromStdString(it.key());
            }
            if (!_index->contains(_source) && !_indexOrder.isEmpty())
                _source = _indexOrder.first();
            // The source can change during the wait. If A is chosen and then B, the answer for A
            // finds _source at B and is dropped, so it can't replace B's monsters.
            const QString requested = _source;
            QList<Json> monsters = co_await SrdService::fiveToolsBestiary(_index->value(requested));
            if (!shown)
                co_return;
            if (requested == _source)
                _monsters = std::move(monsters);
        }
    } catch (const std::exception& error) {
        if (!shown)
            co_return;
        _failure = QString::fromUtf8(error.what());
    }
    refill();
}

// The chips are set from the mode because a click has toggled them already; clicking the active
// one leaves it checked.
void MonsterPickerDialog::refill() {
    _srdChip->setChecked(!_fiveTools);
    _ftChip->setChecked(_fiveTools);
    _sources->setVisible(_fiveTools && _index);
    if (_fiveTools && _index) {
        QStringList sorted = _index->keys();
        std::sort(sorted.begin(), sorted.end());
        _sources->clear();
        for (const QString& source : sorted)
            _sources->addItem(l10n::trArgs(QStringLiteral("dndpanel_source"), {{"source", source}}), source);
        // findData() gives -1 for a source that is not in the box; the first entry is then
        // selected.
        _sources->setCurrentIndex(std::max(0, _sources->findData(_source)));
    }
    // A failure hides any list loaded earlier, and typing does not remove the message; the next
    // load() does.
    if (_failure) {
        _message->setText(l10n::trArgs(QStringLiteral("dndpanel_error"), {{"error", *_failure}}));
        _body->setCurrentWidget(_message);
        return;
    }
    const QString needle = _search->text().toLower();
    _list->clear();
    if (!_fiveTools && _srd) {
        for (int i = 0; i < _srd->size(); ++i)
            if ((*_srd)[i].name.toLower().contains(needle)) {
                auto* item = new QListWidgetItem((*_srd)[i].name, _list);
                // If only the third monster matches the search, its row is 0 but it carries 2,
                // which leads the click handler to the right entry.
                item->setData(Qt::UserRole, i);
            }
        _body->setCurrentWidget(_list);
    } else if (_fiveTools && _monsters) {
        for (int i = 0; i < _monsters->size(); ++i) {
            const QString name = nameOf((*_monsters)[i]);
            if (!name.toLower().contains(needle))
                continue;
            auto* item = new QListWidgetItem(
                name + u'\n' +
                    l10n::trArgs(QStringLiteral("dndpanel_cr"), {{"cr", fiveToolsRating((*_monsters)[i])}}),
                _list);
            item->setData(Qt::UserRole, i);
        }
        _body->setCurrentWidget(_list);
    } else {
        _body->setCurrentIndex(2);
    }
}

// A dialog destroyed during the wait counts as no pick, and the choice is copied out before
// deleteLater().
QCoro::Task<std::optional<PickedMonster>> pickMonster(QWidget* parent) {
    QPointer<MonsterPickerDialog> dialog = new MonsterPickerDialog(parent ? parent->window() : nullptr);
    co_await openDialogAndWait(dialog);
    std::optional<PickedMonster> picked = dialog ? dialog->picked() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

} // namespace belmiq

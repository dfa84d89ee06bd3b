// The sheet's spells tab: known and subclass spells by level, the slots of each level as pips,
// and which spells are prepared.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/widgets/character_sheet_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

QWidget* CharacterSheetView::spellsTab() {
    const Json& data = doc();
    const Json spells = sheet::objectAt(data, "spells");
    const QStringList preparedList = sheet::strList(spells, "prepared");
    const QSet<QString> prepared(preparedList.cbegin(), preparedList.cend());
    const QStringList domainList = sheet::strList(spells, "domain");
    const QSet<QString> domain(domainList.cbegin(), domainList.cend());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    if (sheet::isPreparedCaster(data)) {
        qint64 count = 0;
        for (const QString& entry : prepared)
            count += sheet::spellLevelOf(entry) > 0 ? 1 : 0;
        const qint64 limit = sheet::preparedLimit(data);
        const bool full = count >= std::max<qint64>(sheet::level(data) + sheet::castMod(data), 1);
        auto* chip = new QLabel(l10n::trArgs(QStringLiteral("dndtab_prepared_count"),
                                             {{QStringLiteral("count"), QString::number(count)},
                                              {QStringLiteral("limit"), QString::number(limit)}}));
        chip->setObjectName(QStringLiteral("prepared_count"));
        const QString colour = full ? QStringLiteral("#8B1A1A") : AppColors::primary().name();
        chip->setStyleSheet(
            QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 2px 8px; color: %2;")
                .arg(colour, full ? AppColors::onSurface().name() : colour));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    const QList<std::pair<qint64, QStringList>> groups = sheet::spellGroups(data);
    if (groups.isEmpty()) {
        auto* none = new QLabel(l10n::tr(QStringLiteral("dndtab_none")));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(none);
    }
    for (const auto& [lvl, entries] : groups) {
        const QString key = QString::number(lvl);
        auto* header = new QHBoxLayout;
        auto* title = new QLabel(
            (lvl == 0 ? l10n::tr(QStringLiteral("dndtab_cantrips_header"))
                      : l10n::trArgs(QStringLiteral("dndtab_level_header"), {{QStringLiteral("level"), key}}))
                .toUpper());
        title->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(AppColors::primary().name()));
        header->addWidget(title);
        const qint64 max = sheet::slotsMax(data, key);
        const qint64 used = sheet::slotsUsed(data, key);
        if (lvl > 0 && max > 0) {
            for (qint64 i = 0; i < max; ++i) {
                const bool spent = i < used;
                auto* pip = new QToolButton;
                pip->setObjectName(QStringLiteral("slot_%1_%2").arg(key).arg(i));
                pip->setText(spent ? QStringLiteral("○") : QStringLiteral("●"));
                pip->setAutoRaise(true);
                pip->setStyleSheet(
                    QStringLiteral("color: %1;")
                        .arg(spent ? AppColors::textSecondary().name() : AppColors::primary().name()));
                if (_canEdit)
                    connect(pip, &QToolButton::clicked, this, [this, key, used, spent] {
                        sheet::setSlotUsed(d(), key, spent ? used - 1 : used + 1);
                        refresh();
                        persist();
                    });
                header->addWidget(pip);
            }
            auto* left = new QLabel(QStringLiteral("%1/%2").arg(max - used).arg(max));
            left->setObjectName(QStringLiteral("slots_left_") + key);
            left->setStyleSheet(
                QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::textSecondary().name()));
            header->addWidget(left);
        }
        header->addStretch(1);
        column->addLayout(header);
        if (entries.isEmpty()) {
            auto* dash = new QLabel(QStringLiteral("-"));
            dash->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
            column->addWidget(dash);
        }
        for (const QString& entry : entries) {
            const bool isDomain = domain.contains(entry);
            const bool isPrepared = prepared.contains(entry) || isDomain;
            auto* row = new QHBoxLayout;
            auto* name = new QLabel(
                (isPrepared && !isDomain ? QStringLiteral("🔖 ") : QStringLiteral("ⓘ ")) +
                sheet::spellShownName(entry) +
                (isDomain ? QStringLiteral("  (") + l10n::tr(QStringLiteral("dndtab_domain")) + u')'
                          : QString()));
            name->setObjectName(QStringLiteral("spell_line"));
            if (isDomain)
                name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary().name()));
            row->addWidget(name, 1);
            if (_canEdit && lvl > 0 && !isDomain) {
                auto* toggle = new QToolButton;
                toggle->setObjectName(QStringLiteral("prepare_toggle"));
                toggle->setText(isPrepared ? QStringLiteral("★") : QStringLiteral("☆"));
                toggle->setToolTip(l10n::tr(isPrepared ? QStringLiteral("dndtab_unprepare")
                                                       : QStringLiteral("dndtab_prepare")));
                toggle->setAutoRaise(true);
                connect(toggle, &QToolButton::clicked, this, [this, entry, isPrepared] {
                    qint64 limit = 0;
                    if (!sheet::togglePrepared(d(), entry, !isPrepared, &limit)) {
                        notice(l10n::trArgs(QStringLiteral("dndtab_prepared_limit"),
                                            {{QStringLiteral("limit"), QString::number(limit)}}));
                        return;
                    }
                    refresh();
                    persist();
                });
                row->addWidget(toggle);
            }
            column->addLayout(row);
        }
        column->addSpacing(8);
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_spells"));
}

} // namespace belmiq

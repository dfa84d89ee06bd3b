/*
 * Edits a community's eight level thresholds and reward roles in a dialog, and shows the same
 * ladder read only in a widget. Stored settings fill eight rows of fields and menus; saving reads
 * them back, checks them level by level, sends them to the server, then has the members' roles
 * synced, and only then accepts the dialog. The calling coroutine waits for the dialog to end and
 * turns its result into a bool. The click handlers share one list of rows, and the save task
 * watches the dialog through a guarded pointer, because the dialog deletes itself on closing and
 * may be gone before the save ends.
 */
#include "features/sparks/widgets/sparks_levels_editor.h"

#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/sparks_service.h"
#include "core/utils/spawn.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "features/sparks/widgets/sparks_wallet_parts.h"
#include "shared/utils/sparks_levels.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/sparks_level_badge.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace belmiq {

using namespace sparks_paint;

namespace {

// The small pill of a reward role: "@name" on the role's tint.
class RoleChip : public QWidget {
public:
    explicit RoleChip(Role role, QWidget* parent = nullptr)
        : QWidget(parent)
        , _role(std::move(role)) {
        setObjectName(QStringLiteral("sparks_role_chip"));
        const QFontMetricsF metrics(weighted(11, QFont::DemiBold));
        // Measured from the member, as the parameter has been moved from. The 17 is the 8 px on
        // each side that painting leaves free, plus one that makes up for the fraction int()
        // drops: a 50.6 px name gives 67, which leaves 51 for the text. Past 140 px the name is
        // elided, and the tooltip still has it whole.
        setFixedSize(int(std::min(140.0, metrics.horizontalAdvance(u'@' + _role.name) + 17)),
                     int(metrics.height() + 5));
        setToolTip(u'@' + _role.name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = sparksRoleColor(_role);
        p.setPen(QPen(faded(colour, 0.6), 1));
        p.setBrush(faded(colour, 0.15));
        // The half-pixel inset puts the middle of the 1 px outline on pixel centres, so it stays
        // sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        p.setFont(weighted(11, QFont::DemiBold));
        p.setPen(AppColors::pillText(colour));
        const QRectF text = QRectF(rect()).adjusted(8, 0, -8, 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(p.font()).elidedText(u'@' + _role.name, Qt::ElideRight, text.width()));
    }

private:
    Role _role;
};

// One level of the editor. From 400 px on a single line: the badge in a 96 px slot, the
// sparkle, the threshold field and the role menu taking the rest; narrower, the badge takes the
// free width before the sparkle and the field, and the role menu goes under them at full width.
class LevelRow : public QWidget {
public:
    static constexpr int kOneLineFrom = 400;

    // Takes the parts over as children, so they are deleted with the row. There is no layout:
    // resizeEvent places each part by hand, and the size hints have to agree with it.
    LevelRow(QWidget* badge, QLineEdit* field, QComboBox* menu, QWidget* parent = nullptr)
        : QWidget(parent)
        , _badge(badge)
        , _sparkle(new SparksIconBox(PeopleIcon::sparkles, 14, AppColors::primaryLight()))
        , _field(field)
        , _menu(menu) {
        for (QWidget* part : {_badge, _sparkle, static_cast<QWidget*>(_field), static_cast<QWidget*>(_menu)})
            part->setParent(this);
        _field->setFixedWidth(100);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool oneLine() const { return width() >= kOneLineFrom; }
    // As tall as the form the row's width takes, which the column asks again when it changes.
    QSize sizeHint() const override { return {460, heightAt(_oneLine ? kOneLineFrom : 0)}; }
    // The 120 is what stands right of the badge in the narrow form: 14 for the sparkle, a gap of 6
    // and the field's 100.
    QSize minimumSizeHint() const override { return {_badge->sizeHint().width() + 120, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The height depends only on the form, so the column is asked to lay out again just when
        // the row crosses 400 px. The flag has to change before updateGeometry, because sizeHint
        // reads it.
        if (_oneLine != oneLine()) {
            _oneLine = oneLine();
            updateGeometry();
        }
        const int w = width();
        const int line = lineHeight();
        const int top = oneLine() ? 4 : 6;
        // Centres a part on the line and gives it the width passed in. A part without a valid size
        // hint keeps its present height, and one taller than the line is cut to it.
        const auto centred = [&](QWidget* part, int x, int width) {
            const QSize hint = part->sizeHint().isValid() ? part->sizeHint() : part->size();
            const int h = std::min(line, hint.height());
            part->setGeometry(x, top + (line - h) / 2, width, h);
        };
        // The slots are badge 0 to 96, sparkle to 110, field 116 to 216 and menu from 226. At
        // exactly 400 px the menu gets 174.
        if (oneLine()) {
            centred(_badge, 0, std::min(96, _badge->sizeHint().width()));
            centred(_sparkle, 96, 14);
            centred(_field, 116, 100);
            centred(_menu, 226, std::max(0, w - 226));
            return;
        }
        // Placed from the right edge inwards. At 300 px the field starts at 200 and the sparkle at
        // 180, which leaves the badge at most 180. The clamps keep positions and widths from going
        // negative in a very narrow row.
        const int fieldLeft = std::max(0, w - 100);
        centred(_field, fieldLeft, 100);
        centred(_sparkle, std::max(0, fieldLeft - 6 - 14), 14);
        centred(_badge, 0, std::min(_badge->sizeHint().width(), std::max(0, fieldLeft - 20)));
        _menu->setGeometry(0, top + line + 4, w, _menu->sizeHint().height());
    }

private:
    // Adds up the margins and gaps that resizeEvent uses, 4 around the single line or 6, 4 and 6
    // around the two; a change there has to be made here too, or the row is cut off or leaves a
    // gap. The width only selects the form, which is why sizeHint can pass 400 or 0.
    int heightAt(int width) const {
        return width >= kOneLineFrom ? 4 + lineHeight() + 4
                                     : 6 + lineHeight() + 4 + _menu->sizeHint().height() + 6;
    }
    int lineHeight() const {
        return std::max(
            {_badge->sizeHint().height(), _field->sizeHint().height(), _menu->sizeHint().height()});
    }

    QWidget* _badge;
    QWidget* _sparkle;
    QLineEdit* _field;
    QComboBox* _menu;
    bool _oneLine = true; // the form the height was last given for
};

// All or nothing: a list of any other length is dropped with its roles, and the editor starts from
// the default thresholds without roles. The editor reads entries 1 to 8 by index, so the default
// ladder must hold eight levels as well.
QList<SparksLevelConfig> eightLevels(QList<SparksLevelConfig> levels) {
    if (levels.size() == 8)
        return levels;
    QList<SparksLevelConfig> defaults;
    for (const SparksLevel& level : defaultSparksLevels())
        defaults.append({level.level, level.threshold, {}});
    return defaults;
}

} // namespace

// Stops at the first problem and at the end of the shorter list, so only levels present in both
// are checked.
std::optional<QString> sparksLevelsProblem(const QList<qint64>& values) {
    const QList<SparksLevel>& defaults = defaultSparksLevels();
    for (qsizetype i = 0; i < defaults.size() && i < values.size(); ++i) {
        // Whole-number division rounds down, so a default of 25 would allow 12.
        const qint64 minimum = defaults[i].threshold / 2;
        if (values[i] < minimum)
            return l10n::trArgs(QStringLiteral("sparks_levels_too_low"),
                                {{QStringLiteral("name"), defaults[i].name()},
                                 {QStringLiteral("min"), QString::number(minimum)}});
        // Compares with the value entered for the level before, not with its default. Equal values
        // are refused too: 100 followed by 100 fails on the second.
        if (i > 0 && values[i] <= values[i - 1])
            return l10n::trArgs(QStringLiteral("sparks_levels_not_rising"),
                                {{QStringLiteral("name"), defaults[i].name()}});
    }
    return std::nullopt;
}

QList<Role> grantableLevelRoles(const QList<Role>& roles) {
    QList<Role> kept;
    for (const Role& role : roles)
        if (!role.isDefault && (role.permissions & permission::administrator) == 0)
            kept.append(role);
    // The stable sort keeps roles that share a position in the order they came in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Role& a, const Role& b) { return a.position > b.position; });
    return kept;
}

QColor sparksRoleColor(const Role& role) {
    QString text = role.color;
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    // A successful parse is not enough: "fff" reads as a number but has only three digits and
    // would give a wrong colour. Six digits such as FF8800 become the opaque 0xFFFF8800.
    if (text.size() != 6 || !ok)
        return AppColors::primaryLight();
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// The lists and the community are taken by value because this is a coroutine: references to a
// caller's temporaries could dangle once it is suspended.
QCoro::Task<bool> showSparksLevelsEditor(QWidget* context, QList<SparksLevelConfig> levels, QList<Role> roles,
                                         Server community) {
    levels = eightLevels(std::move(levels));
    const QList<Role> grantable = grantableLevelRoles(roles);
    QSet<QString> grantableIds;
    for (const Role& role : grantable)
        grantableIds.insert(role.id);

    // The dialog deletes itself when closed, so nothing may touch it or its widgets after that
    // without checking.
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("sparks_levels_editor"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("sparks_levels_title")));
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(16, 24, 16, 24);
    auto* title = new QLabel(l10n::tr(QStringLiteral("sparks_levels_title")));
    title->setFont(weighted(18, QFont::Bold));
    outer->addWidget(title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows lie on the dialog's own surface, not on a band of the scroll area's.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setMaximumWidth(460);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* hint = new QLabel(l10n::tr(QStringLiteral("sparks_levels_hint")));
    hint->setWordWrap(true);
    hint->setFont(weighted(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface70().name(QColor::HexArgb)));
    column->addWidget(hint);
    column->addSpacing(12);

    struct Row {
        QLineEdit* field;
        QComboBox* role;
    };
    // Held by shared pointer so that the handlers below, which are copied into their connections,
    // all work on one list.
    auto rows = std::make_shared<QList<Row>>();
    const QList<SparksLevel>& ladder = defaultSparksLevels();
    // Levels count from 1 and the lists from 0, hence n - 1 throughout.
    for (int n = 1; n <= 8; ++n) {
        auto* field = new QLineEdit(QString::number(levels[n - 1].threshold));
        field->setObjectName(QStringLiteral("sparks_level_threshold_%1").arg(n));
        // The pattern lets only digits be typed, so there is no minus sign, but it also matches an
        // empty field; saving has to cope with that.
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        auto* menu = new QComboBox;
        menu->setObjectName(QStringLiteral("sparks_level_role_%1").arg(n));
        // This entry must stay first: index 0 is the fallback below, and its empty id means that
        // the level gives no role.
        menu->addItem(l10n::tr(QStringLiteral("sparks_levels_no_role")), QString());
        // Only the label is shortened. The id travels as item data, so two names that look alike
        // once elided still save as different roles.
        for (const Role& role : grantable)
            menu->addItem(QFontMetricsF(menu->font()).elidedText(u'@' + role.name, Qt::ElideRight, 220),
                          role.id);
        const QString stored = levels[n - 1].roleId;
        // A stored role that is no longer grantable, for example because it now holds
        // Administrator, falls back to the first entry, and the next save then clears it from the
        // level.
        menu->setCurrentIndex(grantableIds.contains(stored) ? menu->findData(stored) : 0);
        auto* row = new LevelRow(new SparksLevelBadge(ladder[n - 1], true), field, menu);
        row->setObjectName(QStringLiteral("sparks_level_row_%1").arg(n));
        column->addWidget(row);
        rows->append({field, menu});
    }
    auto* error = new QLabel;
    error->setObjectName(QStringLiteral("sparks_levels_error"));
    error->setWordWrap(true);
    error->setFont(weighted(12));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::dangerSoft().name(QColor::HexArgb)));
    error->hide();
    column->addSpacing(8);
    column->addWidget(error);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // set by the scroll area
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    auto* defaults = new QPushButton(l10n::tr(QStringLiteral("sparks_levels_reset")));
    defaults->setObjectName(QStringLiteral("sparks_levels_reset"));
    defaults->setProperty("variant", "text");
    defaults->setFlat(true);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("sparks_levels_cancel"));
    cancel->setProperty("variant", "text");
    cancel->setFlat(true);
    auto* save = new QPushButton(l10n::tr(QStringLiteral("save")));
    save->setObjectName(QStringLiteral("sparks_levels_save"));
    save->setDefault(true);
    actions->addWidget(defaults);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    outer->addLayout(actions);

    // Text shows the line; no value empties and hides it.
    const auto showError = [error](const std::optional<QString>& text) {
        error->setText(text.value_or(QString()));
        error->setVisible(text.has_value());
    };
    // Puts back the default thresholds only. The chosen roles stay as they are, and nothing is
    // stored until Save is pressed.
    QObject::connect(defaults, &QPushButton::clicked, dialog, [rows, ladder, showError] {
        for (qsizetype i = 0; i < rows->size(); ++i)
            (*rows)[i].field->setText(QString::number(ladder[i].threshold));
        showError(std::nullopt);
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Switching Save off keeps a second click from starting another request while one is running.
    const auto setSaving = [rows, defaults, cancel, save](bool saving) {
        for (QWidget* control : std::initializer_list<QWidget*>{defaults, cancel, save})
            control->setEnabled(!saving);
        for (const Row& row : *rows)
            row.role->setEnabled(!saving);
    };
    // Turns null when the dialog is deleted, which the running save has to be able to notice.
    QPointer<QDialog> shown(dialog);
    QObject::connect(
        save, &QPushButton::clicked, dialog,
        [rows, grantableIds, showError, setSaving, shown, community]() mutable {
            QList<qint64> values;
            for (const Row& row : *rows) {
                bool ok = false;
                const qint64 value = row.field->text().trimmed().toLongLong(&ok);
                // An empty field, or a number too large for 64 bits, counts as 0 and goes through
                // the same checks as a typed 0.
                values.append(ok ? value : 0);
            }
            if (const std::optional<QString> problem = sparksLevelsProblem(values)) {
                showError(problem);
                return;
            }
            showError(std::nullopt);
            setSaving(true);
            QList<SparksLevelConfig> configs;
            for (int n = 1; n <= 8; ++n) {
                const QString role = (*rows)[n - 1].role->currentData().toString();
                // The empty id of the first menu entry is not in the set, so it is passed on as an
                // empty string.
                configs.append({n, values[n - 1], grantableIds.contains(role) ? role : QString()});
            }
            // The lambda captures nothing on purpose. Captures live in the lambda object, which is
            // gone when this handler returns, while parameters are copied into the coroutine and
            // last as long as it does.
            const auto store = [](QPointer<QDialog> dialog, Server server, QList<SparksLevelConfig> configs,
                                  std::function<void(std::optional<QString>)> fail) -> QCoro::Task<> {
                std::optional<QString> failure;
                try {
                    co_await SparksService::setLevels(server.id, configs);
                } catch (const ApiException& refusal) {
                    failure = refusal.error;
                } catch (const std::exception& error) {
                    failure = QString::fromUtf8(error.what());
                }
                // Roles are synced only after the levels were stored. The step stands before the
                // check on the dialog, so this function does not tie it to the dialog still being
                // open.
                if (!failure)
                    co_await SparksService::syncLevelRoles(server.apiUrl);
                // The dialog may have been closed and deleted during the awaits above. Both
                // branches below touch it or its widgets, so this check has to come first.
                if (!dialog)
                    co_return;
                if (failure)
                    fail(failure);
                else
                    dialog->accept();
            };
            spawn(store(shown, community, configs,
                        [showError, setSaving](std::optional<QString> text) {
                            // Gives the controls back before showing the error, with the entries
                            // still in place, so the user can try again. The text is safe to
                            // dereference because fail is called only with a failure set.
                            setSaving(false);
                            showError(l10n::trArgs(QStringLiteral("sparks_levels_failed"),
                                                   {{QStringLiteral("error"), *text}}));
                        }),
                  shown, QStringLiteral("saving the supporter levels"));
        });
    // Within the window, 16 px from its sides and 24 from its top and bottom: on a narrow
    // window the rows fold onto two lines instead of reaching past it.
    if (context) {
        const QSize window = context->window()->size();
        // A window 360 px wide allows a dialog of 328. The layout's side margins take 32 of that,
        // leaving at most 296 for the rows, which is under 400 and so folds them.
        dialog->setMaximumSize(std::max(240, window.width() - 32), std::max(240, window.height() - 48));
    }
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // A result without a value compares unequal to Accepted, so it gives false just like a
    // rejection.
    co_return result == QDialog::Accepted;
}

SparksLevelLadder::SparksLevelLadder(const QList<SparksLevelConfig>& levels,
                                     const QHash<QString, Role>& roles, std::function<void()> onEdit,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sparks_level_ladder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Thresholds are taken over only from a full set of eight; with any other count the ladder is
    // built without them.
    std::optional<QList<qint64>> thresholds;
    if (levels.size() == 8) {
        thresholds.emplace();
        for (const SparksLevelConfig& config : levels)
            thresholds->append(config.threshold);
    }
    // Declared ahead of the reference and in the same scope, because the returned ladder may live
    // in it and is read throughout the loop.
    QList<SparksLevel> storage;
    const QList<SparksLevel>& ladder = sparksLevelsWith(thresholds, storage);
    for (qsizetype i = 0; i < ladder.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(0);
        auto* slot = new QWidget;
        // The fixed width lines up the sparkles and numbers of all levels, however wide each badge
        // is.
        slot->setFixedWidth(118);
        auto* slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->addWidget(new SparksLevelBadge(ladder[i], true));
        slotLayout->addStretch(1);
        line->addWidget(slot);
        line->addWidget(new SparksIconBox(PeopleIcon::sparkles, 13, AppColors::primaryLight()));
        line->addSpacing(3);
        auto* threshold = new QLabel(QString::number(ladder[i].threshold));
        threshold->setObjectName(QStringLiteral("sparks_ladder_threshold_%1").arg(i + 1));
        threshold->setFont(weighted(13, QFont::DemiBold));
        line->addWidget(threshold);
        line->addStretch(1);
        // The list may be shorter than the ladder, so the index is checked first. A level whose
        // role id is not in the map simply gets no chip.
        if (i < levels.size() && roles.contains(levels[i].roleId))
            line->addWidget(new RoleChip(roles.value(levels[i].roleId)));
        column->addLayout(line);
    }
    // An empty function means read only, with no button. The click handler keeps its own copy,
    // since the constructor's parameter is gone by the time of a click.
    if (onEdit) {
        column->addSpacing(8);
        auto* edit = new QPushButton(l10n::tr(QStringLiteral("sparks_levels_edit")));
        edit->setObjectName(QStringLiteral("sparks_levels_edit"));
        edit->setProperty("variant", "outlined");
        edit->setIcon(sparksButtonIcon(PeopleIcon::tune, AppColors::primary()));
        edit->setIconSize(QSize(18, 18));
        edit->setCursor(Qt::PointingHandCursor);
        connect(edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
        column->addWidget(edit, 0, Qt::AlignLeft);
    }
}

} // namespace belmiq

/*
 * Shows a spell's description in a dialog that opens at once with a progress bar and swaps its
 * content when the lookup ends. The structured record is tried first, then a plain description
 * from a second source if the caller named one, and finally a message that nothing was found. Each
 * outcome replaces the whole body through fresh(), and the two that found text also prepare what
 * the share button sends. showSpellInfo() ties it together: it starts the load, waits for the
 * dialog to close and then disposes of it.
 */
#include "features/dnd/widgets/spell_info_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The ellipsis comes on top of the limit: 400 characters pass unchanged, while 401 become 400 plus
// the mark.
QString cut400(const QString& text) {
    return text.size() > 400 ? text.left(400) + QStringLiteral("…") : text;
}

// A missing field or one that is not an array gives an empty list, so callers can join the result
// or test it for emptiness without checking the record.
QStringList textsOf(const Json& record, const char* key) {
    QStringList texts;
    const Json* list = sheet::member(record, key);
    if (list && list->is_array())
        for (const Json& element : *list)
            texts << jsonTextForm(element);
    return texts;
}

// Returns an empty string unless the school is an object, and callers take that as a sign to leave
// out the separator too.
QString schoolOf(const Json& record) {
    const Json* school = sheet::member(record, "school");
    return school && school->is_object() ? sheet::textAt(*school, "name") : QString();
}

QFrame* spellInfoRule() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name()));
    return line;
}

} // namespace

// Level 0 means a cantrip, and 0 is also the fallback passed for the field, so a record without a
// level reads as a cantrip.
QString spellLevelText(const Json& record) {
    const qint64 level = sheet::intAt(record, "level", 0);
    return level == 0 ? l10n::tr(QStringLiteral("dndspell_cantrip"))
                      : l10n::trArgs(QStringLiteral("dndspell_level"),
                                     {{QStringLiteral("level"), QString::number(level)}});
}

// Builds the chat text, with the name in bold markers. A record named Fireball of the school
// Evocation gives "✨ **Fireball** (", the level text, " • Evocation)", then a colon and the
// shortened description. Without a description the colon is dropped as well.
QString spellShareText(const Json& record, const QString& name) {
    const QString shown = sheet::textAt(record, "name").isEmpty() ? name : sheet::textAt(record, "name");
    QString level = spellLevelText(record);
    if (const QString school = schoolOf(record); !school.isEmpty())
        level += QStringLiteral(" • ") + school;
    const QString desc = cut400(textsOf(record, "desc").join(u' '));
    QString text = QStringLiteral("✨ **") + shown + QStringLiteral("** (") + level + u')';
    if (!desc.isEmpty())
        text += QStringLiteral(": ") + desc;
    return text;
}

QString spellFallbackShareText(const QString& name, const QString& text) {
    return QStringLiteral("✨ **") + name + QStringLiteral("**\n\n") + cut400(text);
}

// Builds just the loading state; nothing is fetched until load() is called. The outer layout has
// to exist before fresh() runs, because fresh() adds the body to it.
SpellInfoDialog::SpellInfoDialog(QString name, std::optional<QString> ftSource,
                                 std::function<void(QString)> onShare, QWidget* parent)
    : QDialog(parent)
    , _name(std::move(name))
    , _ftSource(std::move(ftSource))
    , _onShare(std::move(onShare)) {
    setObjectName(QStringLiteral("spell_info_dialog"));
    setWindowTitle(_name);
    setMaximumSize(460, 560);
    resize(460, 200);
    _outer = new QVBoxLayout(this);
    QVBoxLayout* column = fresh();
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("spell_info_loading"));
    // Equal minimum and maximum make Qt show a busy indicator, as there is no progress to measure.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    column->addStretch(1);
    column->addWidget(progress);
    column->addStretch(1);
    // Set on this body alone, so the minimum height goes away when the result replaces it.
    _body->setMinimumHeight(120);
}

// Replaces the current body with an empty one and returns its layout. Labels, buttons and layouts
// obtained from the previous body must not be used after this call.
QVBoxLayout* SpellInfoDialog::fresh() {
    if (_body) {
        // Out of the dialog at once, so that nothing finds the old controls; deleted once idle.
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _body = new QWidget;
    _outer->addWidget(_body);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// Fetches the spell and picks one of the three views. The dialog may be closed and deleted during
// either wait, so `self` is checked after each before any member is used.
QCoro::Task<> SpellInfoDialog::load() {
    QPointer<SpellInfoDialog> self(this);
    std::optional<Json> record;
    try {
        Json found = co_await SrdService::spell(SrdService::spellIndexFromName(_name));
        record = std::move(found);
    } catch (...) {
        // A failed lookup is treated like a missing record, which leads on to the second source
        // instead of an error.
        record.reset();
    }
    if (!self)
        co_return;
    if (record && record->is_object()) {
        showRecord(*record);
        emit loaded();
        co_return;
    }
    std::optional<QString> text;
    if (_ftSource) {
        text = co_await SrdService::fiveToolsSpellDesc(*_ftSource, _name);
        if (!self)
            co_return;
    }
    // An empty description counts as none, so the message is shown rather than a blank text area.
    // loaded() is emitted after the new content is in place.
    if (text && !text->isEmpty())
        showFallback(*text);
    else
        showMessage(l10n::tr(QStringLiteral("dndspell_no_srd_description")));
    emit loaded();
}

void SpellInfoDialog::showRecord(const Json& record) {
    QVBoxLayout* column = fresh();
    const QString name = sheet::textAt(record, "name").isEmpty() ? _name : sheet::textAt(record, "name");
    column->addWidget(tabletopTitle(QStringLiteral("spell_info_title"), name));
    QString level = spellLevelText(record);
    if (const QString school = schoolOf(record); !school.isEmpty())
        level += QStringLiteral(" • ") + school;
    auto* levelLine = new QLabel(level);
    levelLine->setObjectName(QStringLiteral("spell_info_level"));
    levelLine->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::primary().name()));
    column->addWidget(levelLine);
    auto* meta = new QGridLayout;
    meta->setColumnMinimumWidth(0, 110);
    meta->setColumnStretch(1, 1);
    int row = 0;
    // Adds a row for a field that has a value. An empty one returns before the row counter moves,
    // so the grid has no gaps.
    const auto line = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        auto* label = new QLabel(l10n::tr(QLatin1String(key)));
        label->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
        auto* text = new QLabel(value);
        text->setWordWrap(true);
        meta->addWidget(label, row, 0, Qt::AlignTop);
        meta->addWidget(text, row, 1);
        ++row;
    };
    line("dndspell_casting_time", sheet::textAt(record, "casting_time"));
    line("dndspell_range", sheet::textAt(record, "range"));
    line("dndspell_components", textsOf(record, "components").join(QStringLiteral(", ")));
    line("dndspell_duration", sheet::textAt(record, "duration"));
    column->addLayout(meta);
    column->addWidget(spellInfoRule());
    // The empty entry widens the gap before the heading: joined by blank lines, the last paragraph
    // and the heading end up four line breaks apart instead of two.
    QStringList paragraphs = textsOf(record, "desc");
    if (const QStringList higher = textsOf(record, "higher_level"); !higher.isEmpty())
        paragraphs << QString() << l10n::tr(QStringLiteral("dndspell_at_higher_levels")) << higher;
    column->addWidget(
        tabletopTextArea(QStringLiteral("spell_info_text"), paragraphs.join(QStringLiteral("\n\n"))), 1);
    // Composed from the record rather than the widgets, so the shared description is cut while the
    // dialog shows it in full.
    _shareText = spellShareText(record, _name);
    addButtons();
    resize(460, 520);
}

void SpellInfoDialog::showFallback(const QString& text) {
    QVBoxLayout* column = fresh();
    column->addWidget(tabletopTitle(QStringLiteral("spell_info_title"), _name));
    column->addWidget(spellInfoRule());
    column->addWidget(tabletopTextArea(QStringLiteral("spell_info_text"), text), 1);
    _shareText = spellFallbackShareText(_name, text);
    addButtons();
    resize(460, 480);
}

// Adds no buttons and leaves the share text unset, as there is no description to send.
void SpellInfoDialog::showMessage(const QString& text) {
    QVBoxLayout* column = fresh();
    auto* message = new QLabel(text);
    message->setObjectName(QStringLiteral("spell_info_message"));
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(message);
}

// Appends the button row to the current body, so it has to be called after the rest of the content
// to end up at the bottom. An empty callback means no share button.
void SpellInfoDialog::addButtons() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("spell_info_close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    if (_onShare) {
        auto* share = new QPushButton(l10n::tr(QStringLiteral("dndleft_show_everyone")));
        share->setObjectName(QStringLiteral("spell_info_share"));
        share->setStyleSheet(primaryButtonStyle());
        connect(share, &QPushButton::clicked, this, [this] {
            // Text and callback are copied to locals before accept(), because closing lets the
            // waiting showSpellInfo() delete the dialog. The callback then runs without relying on
            // any member.
            const QString text = _shareText;
            const std::function<void(QString)> onShare = _onShare;
            accept();
            onShare(text);
        });
        row->addWidget(share);
    }
    // The cast holds because fresh() gives every body a QVBoxLayout.
    static_cast<QVBoxLayout*>(_body->layout())->addLayout(row);
}

QCoro::Task<> showSpellInfo(QWidget* context, QString name, std::optional<QString> ftSource,
                            std::function<void(QString)> onShare) {
    // A guarded pointer, since a parent window that closes during the wait would destroy the
    // dialog too. Without a context the dialog has no parent.
    QPointer<SpellInfoDialog> dialog = new SpellInfoDialog(
        std::move(name), std::move(ftSource), std::move(onShare), context ? context->window() : nullptr);
    // Started before the wait so that loading runs while the dialog is open; awaiting it here
    // instead would delay the dialog until the lookup was over.
    spawn(dialog->load(), dialog, QStringLiteral("loading a spell"));
    co_await openDialogAndWait(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace belmiq

/*
 * Builds the help window for the composer: a title, a scrolling body with command, formatting and
 * keyboard sections, and a close button. The constructor lays everything out once from the bot
 * commands it is given; commandRows merges those with the built-in ones, and formattingSyntax
 * supplies the marks, which are shown raw beside a rendered preview. Size and position are settled
 * later, in showEvent, because they depend on the host window at the moment of showing. showFor
 * ties creation, opening and self-deletion together.
 */
#include "features/chat/widgets/composer/style_help_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/widgets/composer/composer_suggestion_list.h"
#include "shared/widgets/formatted_text.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Makes a wrapping label that shows its text literally, so bot-supplied text or marks such as
// "**bold**" are never read as markup. The colour is written as #AARRGGBB, which keeps a
// translucent colour translucent in the style sheet.
QLabel* styleLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent,
                   const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QFont styleWeighted(qreal size, QFont::Weight weight) {
    QFont font = appFont(size);
    font.setWeight(weight);
    return font;
}

// The key serves twice: as the translation key for the text and as the header's object name.
QWidget* styleSectionHeader(const QString& key, QWidget* parent) {
    QFont font = styleWeighted(12, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel* header = styleLabel(l10n::tr(key), font, AppColors::textSecondary(), parent, key);
    header->setContentsMargins(0, 0, 0, 8);
    return header;
}

const QString kStyleLinkExample = QStringLiteral("https://example.com/help");

} // namespace

// Built-in commands come first and bot commands follow in the order given. On a name clash the
// earlier entry wins, so a bot cannot replace a built-in row or one from a bot listed before it.
QList<StyleHelpDialog::CommandRow> StyleHelpDialog::commandRows(const QList<Json>& botCommands) {
    QList<CommandRow> rows;
    for (const char* word : {"poll", "roll", "spoiler", "style"}) {
        const QString name = QString::fromLatin1(word);
        // The word yields both the shown name and the translation keys: "poll" gives "/poll",
        // "cmd_poll_desc" and "cmd_poll_usage". A word added to this list needs both translations.
        rows.append({u'/' + name, l10n::tr(QStringLiteral("cmd_") + name + QStringLiteral("_desc")),
                     l10n::tr(QStringLiteral("cmd_") + name + QStringLiteral("_usage"))});
    }
    // Seeded with the built-in names, slash included, so that the loop below treats them as
    // already taken.
    QSet<QString> listed;
    for (const CommandRow& row : rows)
        listed.insert(row.name);
    for (const Json& map : botCommands) {
        if (!map.is_object())
            continue;
        // A missing key and a value that is not a string both read as an empty string, so
        // malformed bot data does not stop the loop.
        const auto text = [&map](const char* key) {
            const auto found = map.find(key);
            return found != map.end() && found->is_string() ? jsonToQString(*found) : QString();
        };
        QString name = text("name");
        // One leading slash is dropped so that "roll" and "/roll" end up as the same key, "/roll",
        // and count as duplicates. The comparison is case-sensitive: "Roll" would get its own row.
        if (name.startsWith(u'/'))
            name.remove(0, 1);
        const QString key = u'/' + name;
        if (name.isEmpty() || listed.contains(key))
            continue;
        listed.insert(key);
        // The name stands in only when the description key is absent. A description that is
        // present but empty stays empty.
        const QString description = map.contains("description") ? text("description") : name;
        const QString usage = text("usage");
        // An empty usage becomes the command name itself, which the constructor recognises and
        // leaves out, so no row repeats its own name.
        rows.append({key, description, usage.isEmpty() ? key : usage});
    }
    return rows;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList& StyleHelpDialog::formattingSyntax() {
    static const QStringList syntax = {
        QStringLiteral("**bold**"),    QStringLiteral("*italic*"),     QStringLiteral("__underline__"),
        QStringLiteral("~~strike~~"),  QStringLiteral("||spoiler||"),  QStringLiteral("`code`"),
        QStringLiteral("```block```"), QStringLiteral("[label](url)"), QStringLiteral("# heading"),
        QStringLiteral("> quote"),     QStringLiteral("- list"),       QStringLiteral("@name"),
        QStringLiteral(":smile:"),
    };
    return syntax;
}

// The height is the smallest of the content, 85% of the window and the window less 48 px; the last
// is the tighter limit for windows under 320 px high. With tall content, a 1000 x 800 window gives
// 560 x 680 at (220, 60), and a 400 x 300 window gives 376 x 252 at (12, 24). The result is in the
// window's own coordinates.
QRect StyleHelpDialog::frameFor(QSize window, int contentHeight) {
    const bool wide = window.width() >= kWideWindow;
    const int width = wide ? std::min(560, window.width() - 24) : window.width() - 24;
    const int height = std::min({contentHeight, int(window.height() * 0.85), window.height() - 48});
    return {(window.width() - width) / 2, (window.height() - height) / 2, width, height};
}

StyleHelpDialog::StyleHelpDialog(QList<Json> botCommands, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("style_help_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("style_dialog_title")));
    // Without a parent the wide margins apply. The choice is made once here and does not follow
    // later changes of the window's width.
    const bool wide = !parent || parent->window()->width() >= kWideWindow;
    const int side = wide ? 20 : 12;
    // Selecting by object name keeps this background on the dialog itself instead of passing it on
    // to the child widgets. The name in the selector must match the one set above.
    setStyleSheet(
        QStringLiteral("QDialog#style_help_dialog { background: %1; }").arg(AppColors::background().name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(side, side, side, 8);
    column->setSpacing(0);
    column->addWidget(styleLabel(l10n::tr(QStringLiteral("style_dialog_title")),
                                 styleWeighted(18, QFont::Bold), AppColors::textBright(), this,
                                 QStringLiteral("style_dialog_title")));
    column->addSpacing(16);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("style_dialog_body"));
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);

    sections->addWidget(styleSectionHeader(QStringLiteral("style_dialog_section_commands"), body));
    for (const CommandRow& row : commandRows(botCommands)) {
        auto* entry = new QWidget(body);
        entry->setObjectName(QStringLiteral("style_command_row"));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 6, 0, 6);
        lines->setSpacing(2);
        lines->addWidget(styleLabel(row.name, styleWeighted(14, QFont::DemiBold), AppColors::primary(), entry,
                                    QStringLiteral("style_command_name")));
        lines->addWidget(styleLabel(row.description, appFont(12), AppColors::textSecondary(), entry,
                                    QStringLiteral("style_command_description")));
        // Usage equal to the name is what commandRows fills in for a bot command without one, so
        // such a row has two lines instead of three.
        if (!row.usage.isEmpty() && row.usage != row.name)
            lines->addWidget(styleLabel(row.usage, composerMonoFont(11), AppColors::textTertiary(), entry,
                                        QStringLiteral("style_command_usage")));
        sections->addWidget(entry);
    }
    sections->addSpacing(16);

    sections->addWidget(styleSectionHeader(QStringLiteral("style_dialog_section_formatting"), body));
    auto* marks = new QGridLayout;
    marks->setContentsMargins(0, 0, 0, 0);
    marks->setHorizontalSpacing(8);
    marks->setVerticalSpacing(8);
    // The syntax and preview columns share the width 2 to 3, so at equal text sizes the previews
    // have more room before they wrap.
    marks->setColumnStretch(0, 2);
    marks->setColumnStretch(1, 3);
    int line = 0;
    for (const QString& syntax : formattingSyntax()) {
        marks->addWidget(styleLabel(syntax, composerMonoFont(13), AppColors::textBright(), body), line, 0,
                         Qt::AlignVCenter);
        // The left cell keeps the literal word "url", while the preview gets a real address in its
        // place so that there is a link to render.
        const QString source = syntax == QLatin1String("[label](url)")
                                   ? QStringLiteral("[label](") + kStyleLinkExample + u')'
                                   : syntax;
        auto* preview = new FormattedText(source, 0, body);
        preview->setObjectName(QStringLiteral("style_format_preview"));
        marks->addWidget(preview, line, 1, Qt::AlignVCenter);
        ++line;
    }
    sections->addLayout(marks);
    sections->addSpacing(16);

    sections->addWidget(styleSectionHeader(QStringLiteral("style_dialog_section_shortcuts"), body));
    // The first value is shown as it stands; the second is a translation key, resolved in the loop
    // below.
    const QList<std::pair<QString, QString>> shortcuts = {
        {QStringLiteral("Enter"), QStringLiteral("shortcut_send")},
        {QStringLiteral("Shift + Enter"), QStringLiteral("shortcut_newline")},
        {QStringLiteral("↑"), QStringLiteral("shortcut_edit_last")},
        {QStringLiteral("Esc"), QStringLiteral("shortcut_cancel")},
        {QStringLiteral("Tab"), QStringLiteral("shortcut_autocomplete")},
    };
    for (const auto& [keyText, description] : shortcuts) {
        auto* entry = new QWidget(body);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        // Key caps differ in width, so each sits in a 120 px column and the descriptions start at
        // the same place.
        auto* capColumn = new QWidget(entry);
        capColumn->setFixedWidth(120);
        auto* capRow = new QHBoxLayout(capColumn);
        capRow->setContentsMargins(0, 0, 0, 0);
        QLabel* cap = styleLabel(keyText, composerMonoFont(12), AppColors::textBright(), capColumn,
                                 QStringLiteral("style_key_cap"));
        // styleLabel turns wrapping on; a cap such as "Shift + Enter" has to stay on one line.
        cap->setWordWrap(false);
        // Setting a style sheet replaces the one from styleLabel, so the text colour has to be
        // given again here.
        cap->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 3px 8px;")
                               .arg(AppColors::textBright().name(), AppColors::cardBackground().name()));
        capRow->addWidget(cap, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(capColumn);
        row->addWidget(styleLabel(l10n::tr(description), appFont(13), AppColors::textSecondary(), entry), 1);
        sections->addWidget(entry);
    }
    // Takes up the spare height when the body is shorter than the view, so the rows stay together
    // at the top.
    sections->addStretch(1);

    QScrollArea* scroll = plainScrollArea(body);
    scroll->setObjectName(QStringLiteral("style_dialog_scroll"));
    // Lets the body follow the width of the view, which makes the labels wrap; with the horizontal
    // bar off, wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    column->addSpacing(8);
    auto* close = new QPushButton(l10n::tr(QStringLiteral("style_dialog_close")), this);
    close->setObjectName(QStringLiteral("style_dialog_close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
}

// Places the dialog over its host window on every show. The content height of 10000 is
// deliberately out of reach, so the window's limits decide: 680 px in a window 800 px high.
// frameFor answers in window coordinates, hence the mapping to global ones before the move.
// Without a parent the default placement stays.
void StyleHelpDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* host = parentWidget()) {
        const QWidget* window = host->window();
        const QRect frame = frameFor(window->size(), 10000);
        resize(frame.size());
        move(window->mapToGlobal(frame.topLeft()));
    }
}

// Needs a parent that is not null, as its window is looked up. open() returns at once instead of
// waiting for the user, and the dialog deletes itself on closing, so the returned pointer must not
// be used after that.
StyleHelpDialog* StyleHelpDialog::showFor(QWidget* parent, QList<Json> botCommands) {
    auto* dialog = new StyleHelpDialog(std::move(botCommands), parent->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace belmiq

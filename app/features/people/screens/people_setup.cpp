/*
 * Builds the wizard in which users choose languages, games and interests for their people listing,
 * with a preview beside or below the questions. What is on screen follows from a few members: the
 * answers, the current step, the furthest step opened, and the loading, saving and error state.
 * Handlers such as toggle, next and goTo change those members and then call rebuild, which
 * replaces the whole page instead of patching it. The constructor starts load, and until that ends
 * the page shows just a busy ring. save sends the answers to the people service and passes the
 * listing it gets back to the owner's callback.
 */
#include "features/people/screens/people_setup.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/people_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/catalogue_picker.h"
#include "features/people/widgets/people_chips.h"
#include "features/people/widgets/people_glyphs.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/gamified_primary_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The index here is the step number used by _step and _furthest. The titles and hints in buildStep
// must keep this order, and the preview lists its answers in it too.
constexpr Facet kSteps[] = {Facet::lang, Facet::game, Facet::interest};

QString setupText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// Gives #AARRGGBB, alpha first, which Qt style sheets read, so half-transparent black becomes
// #80000000. A plain #RRGGBB name would lose the alpha of translucent theme colours.
QString cssArgb(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The colour is written into the style sheet as a fixed value, so a label keeps its old colour
// until the page is built again. The label has no parent yet; the layout it is added to gives it
// one.
QLabel* setupLabel(const QString& text, qreal size, QColor color, QFont::Weight weight = QFont::Normal,
                   bool wrap = true) {
    auto* label = new QLabel(text);
    QFont font = appFont(size);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssArgb(color)));
    return label;
}

// No glyph means a text-only button. With `trailing` the layout direction is reversed, which puts
// the icon after the text. Hovering recolours the text alone, because the icon is drawn once in
// the secondary colour.
QPushButton* setupTextButton(const QString& name, const QString& text, std::optional<PeopleGlyph> glyph,
                             bool trailing = false) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(appFont(14));
    if (glyph)
        button->setIcon(peopleGlyphIcon(*glyph, AppColors::textSecondary(), 18));
    if (trailing)
        button->setLayoutDirection(Qt::RightToLeft);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 10px 12px; }"
                       " QPushButton:hover { color: %2; }")
            .arg(cssArgb(AppColors::textSecondary()), cssArgb(AppColors::onSurface())));
    return button;
}

// The three progress bars, the ones up to the current step in the accent colour.
class SetupProgress : public QWidget {
public:
    // The step is fixed for the life of the widget; a step change shows because rebuild makes a
    // new one.
    explicit SetupProgress(int step)
        : _step(step) {
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Two gaps of 6 px take 12 px off the width. At 312 px each bar is 100 px wide and they
        // start at 0, 106 and 212.
        const qreal bar = (width() - 12) / 3.0;
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(i <= _step ? AppColors::primary() : AppColors::divider());
            painter.drawRoundedRect(QRectF(i * (bar + 6), 0, bar, 4), 2, 2);
        }
    }

private:
    int _step;
};

// A step's heading row; a reachable step that is not current is a tap target.
class StepRow : public QWidget {
public:
    // Left empty for the current step and for steps not reached yet, so a click on those rows does
    // nothing.
    std::function<void()> onTap;
    StepRow() = default;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap)
            onTap();
    }
};

// The preview card: its radial tint from the top left in the name's colour.
class PreviewCard : public QWidget {
public:
    // The tint comes from the caller, and both ends of the wash are made from it with different
    // alpha.
    explicit PreviewCard(QColor tint)
        : _tint(tint) {
        setObjectName(QStringLiteral("people_preview"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the
        // widget; on the bare rect half of the line would fall outside and be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(AppColors::cardBackground());
        painter.setPen(QPen(AppColors::divider(), 1));
        painter.drawRoundedRect(box, 16, 16);
        // Alignment (-0.7, -1.0), radius 1.2 of the shorter side's half.
        const QPointF centre(box.center().x() - 0.7 * box.width() / 2, box.top());
        // For a box 300 wide and 200 high the centre lies 105 px left of the middle, on the top
        // edge, and the radius is 120 px.
        QRadialGradient wash(centre, 1.2 * std::min(box.width(), box.height()) / 2);
        QColor inner = _tint;
        inner.setAlphaF(0.2);
        QColor outer = _tint;
        outer.setAlpha(0);
        wash.setColorAt(0, inner);
        // The tint has faded out at 68% of the radius, 81.6 px of 120, and the gradient stays
        // transparent beyond its last stop, so the rest of the card keeps its plain background.
        wash.setColorAt(0.68, outer);
        // The second pass has no pen, so the wash lies over the card without drawing the border
        // again.
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(box, 16, 16);
    }

private:
    QColor _tint;
};

// The avatar of the preview, painted.
class PreviewAvatar : public QWidget {
public:
    explicit PreviewAvatar(UserAvatarSpec spec)
        : _spec(std::move(spec)) {
        // The widget is a square as wide as the avatar's diameter, so a radius of 28 gives 56 by
        // 56 px.
        setFixedSize(int(2 * _spec.radius), int(2 * _spec.radius));
        // A picture may arrive after the first paint, so the avatar repaints whenever the store
        // reports an image, whichever one it is. Passing `this` as context ends the connection
        // with the widget.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        UserAvatar::paint(painter, QPointF(0, 0), _spec, ImageStore::instance());
    }

private:
    UserAvatarSpec _spec;
};

} // namespace

// `inputs` is moved into _inputs before the body runs, so the body must read _inputs. A null
// `service` selects the shared instance.
PeopleSetup::PeopleSetup(PeopleSetupInputs inputs, PeopleService* service, QWidget* parent)
    : QWidget(parent)
    , _inputs(std::move(inputs))
    , _service(service ? *service : PeopleService::instance()) {
    setObjectName(QStringLiteral("people_setup"));
    _answers = _inputs.listing.answers;
    // Someone already listed has answered before, so all three steps are open at once and the main
    // button saves from the start. A new user starts with step 0 alone.
    _furthest = _inputs.listing.listed ? 2 : 0;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(_scroll);
    // The page copies theme colours into style sheets and icons: a new palette builds it again.
    followPalette(this, [this] { rebuild(); });
    // Runs on after the constructor returns, and _loading keeps the form off the page until it is
    // done.
    spawn(load(), this, QStringLiteral("loading the people setup"));
}

// Fetches the languages first and then matches the played games against the catalogue. The results
// stay in locals until both waits are over, so a rebuild in between, after a resize or a new
// palette, still finds _loading set and shows the ring.
QCoro::Task<> PeopleSetup::load() {
    // The widget may be gone after a wait, so this guard is tested after both awaits, before any
    // member is touched.
    StillShown shown(this);
    QCoro::Task<QList<Answer>> catalogue = _service.catalogue(Facet::lang, kLanguageLimit, QString());
    QList<Answer> languages = co_await std::move(catalogue);
    if (!shown)
        co_return;
    QList<GamePlaytime> playtime = _inputs.playtime ? _inputs.playtime() : PlaytimeLedger::recent();
    QCoro::Task<QList<Answer>> resolving = resolveDetected(playtime);
    QList<Answer> detected = co_await std::move(resolving);
    if (!shown)
        co_return;
    _languages = std::move(languages);
    _playtime = std::move(playtime);
    _detected = std::move(detected);
    _loading = false;
    // Prefills a first listing alone: the app's current language, if the catalogue has it, and the
    // detected games, with no interests. An existing listing, or one that came with answers, is
    // left as it is.
    if (!_inputs.listing.listed && _answers.isEmpty()) {
        QList<Answer> langs;
        for (const Answer& language : _languages)
            if (language.slug == l10n::currentLanguage())
                langs.append(language);
        _answers = PersonAnswers{langs, _detected, {}};
    }
    rebuild();
}

// Searches the catalogue for each played game and keeps the result whose label equals the game's
// name, ignoring case. For a record "portal" with 90 minutes and results "Portal 2" and "Portal",
// the second is kept with weight 90. A game without an exact match is left out. `playtime` is
// taken by value so that the coroutine owns the list it walks across its waits.
QCoro::Task<QList<Answer>> PeopleSetup::resolveDetected(QList<GamePlaytime> playtime) {
    QPointer<PeopleSetup> self(this);
    QList<Answer> found;
    // One after another, in playtime order.
    for (const GamePlaytime& record : playtime) {
        QCoro::Task<QList<Answer>> lookup = _service.catalogue(Facet::game, 5, record.game);
        const QList<Answer> answers = co_await std::move(lookup);
        // Returns what was found so far when the widget is gone; load tests its own guard next and
        // drops the list.
        if (!self)
            co_return found;
        for (const Answer& answer : answers)
            if (answer.label.compare(record.game, Qt::CaseInsensitive) == 0) {
                // The weight is the minutes from the playtime record, not the weight that came
                // with the catalogue answer.
                found.append(Answer{answer.slug, answer.label, record.minutes});
                break;
            }
    }
    co_return found;
}

// Finds the playtime by name, ignoring case, and the first match wins. Zero stands for a game that
// has no record.
qint64 PeopleSetup::minutesFor(const QString& label) const {
    for (const GamePlaytime& record : _playtime)
        if (record.game.compare(label, Qt::CaseInsensitive) == 0)
            return record.minutes;
    return 0;
}

// A game picked from the search may come without a weight, so its minutes are looked up: with 90
// recorded minutes, weight 0 becomes 90. Detected games that already carry their minutes keep
// them. A change of answers also clears the message of a failed save.
void PeopleSetup::toggle(Facet facet, Answer answer) {
    if (facet == Facet::game && answer.weight < 1)
        answer.weight = minutesFor(answer.label);
    _answers = _answers.toggle(facet, answer);
    _error.clear();
    rebuild();
}

// Raises _furthest only when a new step is opened. With _furthest at 2, going from step 0 to step
// 1 leaves it at 2, so the later steps stay open.
void PeopleSetup::next() {
    if (_step >= 2)
        return;
    ++_step;
    _furthest = std::max(_furthest, _step);
    rebuild();
}

// Serves the step rows and the back button. A step outside 0 to 2, or one beyond _furthest, is
// ignored, so a question can't be skipped from here.
void PeopleSetup::goTo(int step) {
    if (step < 0 || step > 2 || step > _furthest)
        return;
    _step = step;
    rebuild();
}

// Needs at least one language and refuses a second run while one is under way.
QCoro::Task<> PeopleSetup::save() {
    if (_answers.langs.isEmpty() || _saving)
        co_return;
    StillShown shown(this);
    _saving = true;
    _error.clear();
    // Rebuilding with _saving set disables the main button during the request and takes away an
    // earlier error message.
    rebuild();
    QCoro::Task<std::optional<MyListing>> saving = _service.saveMine(_answers);
    const std::optional<MyListing> saved = co_await std::move(saving);
    if (!shown)
        co_return;
    // Reset before the result is looked at, so the button works again after a failure as well as
    // after a success.
    _saving = false;
    // An empty result means the save failed. The answers stay in place, so the user can press the
    // button again.
    if (!saved) {
        _error = setupText("people_save_failed");
        rebuild();
        co_return;
    }
    rebuild();
    // Comes last, so no member is used after the owner has been told and has perhaps put the
    // wizard away.
    if (_inputs.onSaved)
        _inputs.onSaved(*saved);
}

// A total equal to the number of languages means that no game or interest is chosen yet. Two
// languages alone give the "thin" text; two languages and one game give the matching text with n =
// 3.
QString PeopleSetup::statusLine() const {
    if (_answers.langs.isEmpty())
        return setupText("people_status_need_lang");
    if (_answers.total() == _answers.langs.size())
        return setupText("people_status_thin");
    return l10n::trArgs(QStringLiteral("people_status_matching"),
                        {{QStringLiteral("n"), QString::number(_answers.total())}});
}

// Looks for the app's current language in the loaded list and words the note by whether it is
// among the answers now. The note is empty when the list lacks that language.
QString PeopleSetup::languageNote() const {
    for (const Answer& language : _languages)
        if (language.slug == l10n::currentLanguage())
            return l10n::trArgs(QString::fromLatin1(_answers.contains(Facet::lang, language.slug)
                                                        ? "people_lang_prefilled"
                                                        : "people_lang_removed"),
                                {{QStringLiteral("lang"), language.label}});
    return {};
}

// Once the last step has been opened the button saves, whichever step is showing; before that it
// moves on to the next one. The click handler and the icon in buildFooter test the same condition
// and must change together with this.
QString PeopleSetup::primaryText() const {
    if (_furthest == 2)
        return setupText(_inputs.listing.listed ? "people_cta_save" : "people_cta_list");
    return setupText("people_step_continue");
}

// A missing language blocks the button on step 0, and on every step once the button has become the
// save button. On step 1 with _furthest at 1 it stays enabled, since there it just moves on.
bool PeopleSetup::primaryEnabled() const {
    const bool noLanguage = _answers.langs.isEmpty();
    return !_saving && !(noLanguage && (_furthest == 2 || _step == 0));
}

// When the main button has turned into the save button, this gives a separate way forward from
// steps 0 and 1.
bool PeopleSetup::showsNextQuestion() const {
    return _furthest == 2 && _step < 2;
}

bool PeopleSetup::showsBack() const {
    return _step > 0;
}

// Null for languages, which have no picker, and null for the other two until their step has been
// built for the first time.
CataloguePicker* PeopleSetup::picker(Facet facet) const {
    return facet == Facet::game ? _games : facet == Facet::interest ? _interests : nullptr;
}

QString PeopleSetup::summary(Facet facet) const {
    QStringList labels;
    for (const Answer& answer : _answers.of(facet))
        labels.append(answer.label);
    return labels.isEmpty() ? setupText("people_step_nothing") : labels.join(QStringLiteral(", "));
}

// Rebuilds just when the width crosses kWideFrom, not on each resize event, since a rebuild
// replaces all the widgets of the page.
void PeopleSetup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    if (wide != _wide) {
        _wide = wide;
        rebuild();
    }
}

// Deleting a widget deletes its children too, so the two pickers are detached before the old page
// goes. The new page is then built from the current members, and the picker of the current step is
// put back by buildBody.
void PeopleSetup::rebuild() {
    // The pickers keep their search and results across rebuilds.
    for (CataloguePicker* kept : {_games, _interests})
        if (kept)
            kept->setParent(nullptr);
    if (_page) {
        _page->hide();
        _page->deleteLater(); // a button of the old page may be what asked for this
    }
    // It pointed to a button of the old page, and the loading branch below returns without setting
    // a new one.
    _primary = nullptr;
    _page = new QWidget;
    _page->setObjectName(QStringLiteral("people_setup_page"));
    auto* outer = new QBoxLayout(_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, _page);
    const int side = _wide ? 28 : 16;
    outer->setContentsMargins(side, 20, side, 20);
    outer->setSpacing(28);
    // The questions and the preview depend on what load fetches, so nothing else is built yet.
    if (_loading) {
        auto* ring = new BusyRing(32);
        outer->addWidget(ring, 1, Qt::AlignCenter);
        _scroll->setWidget(_page);
        return;
    }
    QWidget* form = buildForm();
    form->setMaximumWidth(620);
    outer->addWidget(form, 1, Qt::AlignTop);
    QWidget* preview = buildPreview();
    if (_wide)
        preview->setFixedWidth(300);
    outer->addWidget(preview, 0, Qt::AlignTop);
    // The form takes up to 620 px; what is left stays empty after the preview (or below it).
    outer->addStretch(0);
    _scroll->setWidget(_page);
}

// Stacks the heading, the privacy text, the progress line, all three steps and the footer. The
// step number is shown counting from 1, so _step 1 reads as 2 of 3.
QWidget* PeopleSetup::buildForm() {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("people_setup_form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading =
        setupLabel(setupText(_inputs.listing.listed ? "people_setup_heading_edit" : "people_setup_heading"),
                   22, AppColors::onSurface(), QFont::Bold);
    heading->setObjectName(QStringLiteral("people_setup_heading"));
    column->addWidget(heading);
    column->addSpacing(8);
    QLabel* privacy = setupLabel(setupText("people_setup_privacy"), 14, AppColors::textSecondary());
    privacy->setMaximumWidth(460);
    column->addWidget(privacy);
    column->addSpacing(20);
    auto* progress = new QHBoxLayout;
    progress->setSpacing(12);
    progress->addWidget(new SetupProgress(_step), 1);
    QLabel* count = setupLabel(l10n::trArgs(QStringLiteral("people_step_progress"),
                                            {{QStringLiteral("n"), QString::number(_step + 1)},
                                             {QStringLiteral("total"), QStringLiteral("3")}}),
                               12, AppColors::textTertiary(), QFont::Normal, false);
    count->setObjectName(QStringLiteral("people_step_progress"));
    progress->addWidget(count);
    column->addLayout(progress);
    column->addSpacing(20);
    for (int step = 0; step < 3; ++step) {
        if (step > 0)
            column->addSpacing(12);
        column->addWidget(buildStep(step));
    }
    column->addSpacing(20);
    column->addWidget(buildFooter());
    return form;
}

// A step takes one of three forms. The current one has the accent border, its hint and its body.
// One already reached shows a summary and an edit label, and its row can be tapped. One not
// reached yet shows the summary, is dimmed and has no tap handler.
QWidget* PeopleSetup::buildStep(int step) {
    static const char* const titles[] = {"people_q_langs", "people_q_games", "people_q_interests"};
    static const char* const hints[] = {"people_required", "people_optional", "people_optional_curated"};
    const Facet facet = kSteps[step];
    const bool current = step == _step;
    const bool reachable = step <= _furthest;
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("people_step_") + QString::number(step));
    // Lets a plain QWidget paint the background and border of its style sheet. The sheet selects
    // by object name, so the labels and rows inside don't get the same frame.
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(block->objectName(), cssArgb(AppColors::cardBackground()),
                                  cssArgb(current ? peopleAccentBorder() : AppColors::divider())));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto* row = new StepRow;
    row->setObjectName(QStringLiteral("people_step_row_") + QString::number(step));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    auto* icon = new QLabel;
    // The pixmap is sized in device pixels and painted in logical ones to stay sharp on dense
    // screens: at a ratio of 2 it holds 40 by 40 pixels, while the painter still works in 20 by
    // 20.
    icon->setPixmap([&] {
        QPixmap art(20 * devicePixelRatioF(), 20 * devicePixelRatioF());
        art.setDevicePixelRatio(devicePixelRatioF());
        art.fill(Qt::transparent);
        QPainter painter(&art);
        paintFacetIcon(painter, facet, QRectF(0, 0, 20, 20),
                       current ? AppColors::primaryLight() : AppColors::textSecondary());
        return art;
    }());
    rowLayout->addWidget(icon);
    rowLayout->addWidget(
        setupLabel(setupText(titles[step]), 16, AppColors::onSurface(), QFont::DemiBold, false), 1);
    if (current) {
        rowLayout->addWidget(
            setupLabel(setupText(hints[step]), 12, AppColors::textTertiary(), QFont::Normal, false));
    } else {
        QLabel* summaryLabel = setupLabel(QString(), 12, AppColors::textSecondary(), QFont::Normal, false);
        summaryLabel->setObjectName(QStringLiteral("people_step_summary"));
        summaryLabel->setMaximumWidth(200);
        summaryLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A long answer list is cut with an ellipsis at 200 px, the same figure as the label's
        // maximum width; the two must be changed together or the text is clipped without a mark.
        summaryLabel->setText(
            QFontMetrics(summaryLabel->font()).elidedText(summary(facet), Qt::ElideRight, 200));
        rowLayout->addWidget(summaryLabel);
        if (reachable) {
            rowLayout->addWidget(
                setupLabel(setupText("edit"), 12, AppColors::primaryLight(), QFont::DemiBold, false));
            row->setCursor(Qt::PointingHandCursor);
            row->onTap = [this, step] { goTo(step); };
        } else {
            // The effect sits on the block, so the icon, title and summary fade together.
            auto* dim = new QGraphicsOpacityEffect(block);
            dim->setOpacity(0.45);
            block->setGraphicsEffect(dim);
        }
    }
    column->addWidget(row);
    if (current)
        column->addWidget(buildBody(facet));
    return block;
}

// Languages are chips made anew from the loaded list. Games and interests use a search picker that
// is created at its first use and then reused, which is why its picks and suggestions are set
// again on each build.
QWidget* PeopleSetup::buildBody(Facet facet) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (facet == Facet::lang) {
        auto* chips = new FlowRow(8, 8);
        chips->setObjectName(QStringLiteral("people_language_chips"));
        for (const Answer& language : _languages) {
            auto* chip =
                new PillButton(toggleChip(language.label, _answers.contains(Facet::lang, language.slug)));
            chip->setObjectName(QStringLiteral("language_") + language.slug);
            // Captures a copy of the language, because the loop's reference is gone by the time of
            // a click.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, language] { toggle(Facet::lang, language); });
            chips->addItem(chip);
        }
        column->addWidget(chips);
        QLabel* note = setupLabel(languageNote(), 12, AppColors::textTertiary());
        note->setObjectName(QStringLiteral("people_language_note"));
        column->addWidget(note);
        return body;
    }
    // A reference to the member pointer, so the picker created below is stored in _games or
    // _interests and found again at the next rebuild.
    CataloguePicker*& picker = facet == Facet::game ? _games : _interests;
    if (!picker)
        picker = new CataloguePicker(
            facet, setupText(facet == Facet::game ? "people_search_games" : "people_search_interests"),
            [this, facet](const Answer& answer) { toggle(facet, answer); }, &_service);
    picker->setPicked(_answers.of(facet));
    if (facet == Facet::game) {
        // Detected games are offered while they are not among the answers. With A and B detected
        // and A chosen, B alone is suggested; dropping A brings it back.
        QList<Answer> suggestions;
        for (const Answer& game : _detected)
            if (!_answers.contains(Facet::game, game.slug))
                suggestions.append(game);
        picker->setSuggestions(suggestions);
        // Tests the detected games, not the suggestions, so the note stays when all of them are
        // already chosen.
        if (!_detected.isEmpty()) {
            QLabel* note = setupLabel(setupText("people_games_prefilled"), 12, AppColors::textTertiary());
            note->setObjectName(QStringLiteral("people_games_note"));
            column->addWidget(note);
        }
    }
    column->addWidget(picker);
    // Changing the parent in rebuild hid the picker, and Qt leaves it hidden until it is shown
    // again.
    picker->show();
    return body;
}

QWidget* PeopleSetup::buildFooter() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* primary = new GamifiedPrimaryButton(primaryText());
    primary->setObjectName(QStringLiteral("people_setup_primary"));
    primary->setIcon(
        peopleGlyphIcon(_furthest == 2 ? PeopleGlyph::group : PeopleGlyph::arrowForward, Qt::white, 20));
    primary->setMinimumWidth(primary->sizeHint().width() + 28); // room for the icon beside the text
    primary->setEnabled(primaryEnabled());
    // The fade makes the disabled state visible on the button as a whole, its icon included.
    if (!primaryEnabled()) {
        auto* dim = new QGraphicsOpacityEffect(primary);
        dim->setOpacity(0.5);
        primary->setGraphicsEffect(dim);
    }
    // _furthest is read at the time of the click, in line with the text the button was given at
    // the last rebuild.
    connect(primary, &QAbstractButton::clicked, this, [this] {
        if (_furthest == 2)
            spawn(save(), this, QStringLiteral("saving the people listing"));
        else
            next();
    });
    _primary = primary;
    row->addWidget(primary);
    if (showsNextQuestion()) {
        QPushButton* nextButton =
            setupTextButton(QStringLiteral("people_setup_next"), setupText("people_step_next"),
                            PeopleGlyph::arrowForward, true);
        connect(nextButton, &QPushButton::clicked, this, &PeopleSetup::next);
        row->addWidget(nextButton);
    }
    if (showsBack()) {
        QPushButton* back =
            setupTextButton(QStringLiteral("people_setup_back"), setupText("back"), PeopleGlyph::arrowBack);
        connect(back, &QPushButton::clicked, this, [this] { goTo(_step - 1); });
        row->addWidget(back);
    }
    if (showsCancel()) {
        QPushButton* cancel =
            setupTextButton(QStringLiteral("people_setup_cancel"), setupText("cancel"), std::nullopt);
        connect(cancel, &QPushButton::clicked, this, [this] { _inputs.onCancel(); });
        row->addWidget(cancel);
    }
    row->addStretch();
    column->addLayout(row);
    // A save error takes the place of the status text, in the danger colour. Moving between steps
    // leaves it there; changing an answer or saving again clears it.
    QLabel* status = setupLabel(_error.isEmpty() ? statusLine() : _error, 13,
                                _error.isEmpty() ? AppColors::textSecondary() : AppColors::danger());
    status->setObjectName(QStringLiteral("people_setup_status"));
    column->addWidget(status);
    return footer;
}

// Draws the card from the current answers, and since toggle rebuilds the page the card follows
// each choice. The online status is fixed for the preview, not the user's real one.
QWidget* PeopleSetup::buildPreview() {
    auto* preview = new QWidget;
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionLabel(setupText("people_how_you_appear")));
    auto* card = new PreviewCard(UserAvatar::colorForName(_inputs.displayName));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    UserAvatarSpec avatar;
    avatar.name = _inputs.displayName;
    avatar.radius = 28;
    avatar.status = QStringLiteral("online");
    avatar.avatarUrl = _inputs.avatarUrl;
    head->addWidget(new PreviewAvatar(avatar));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(setupLabel(_inputs.displayName, 16, AppColors::onSurface(), QFont::Bold, false));
    names->addWidget(
        setupLabel(setupText("people_online_now"), 13, AppColors::textSecondary(), QFont::Normal, false));
    head->addLayout(names, 1);
    cardColumn->addLayout(head);
    cardColumn->addWidget(new SectionLabel(setupText("people_your_answers")));
    if (_answers.isEmpty()) {
        QLabel* empty = setupLabel(setupText("people_preview_empty"), 13, AppColors::textTertiary());
        empty->setObjectName(QStringLiteral("people_preview_empty"));
        cardColumn->addWidget(empty);
    } else {
        auto* pills = new FlowRow(8, 8);
        pills->setObjectName(QStringLiteral("people_preview_answers"));
        for (const Facet facet : kSteps)
            for (const Answer& answer : _answers.of(facet)) {
                auto* pill = new PillButton(answerPill(facet, answer.label, false, true));
                // These are the same pill buttons as elsewhere but serve for display here, so they
                // let the mouse through and show the normal cursor.
                pill->setAttribute(Qt::WA_TransparentForMouseEvents);
                pill->setCursor(Qt::ArrowCursor);
                pills->addItem(pill);
            }
        cardColumn->addWidget(pills);
    }
    column->addWidget(card);
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("people_unlisted_note"));
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(
        QStringLiteral("#people_unlisted_note { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(cssArgb(AppColors::inputFill()), cssArgb(AppColors::divider())));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    auto* eye = new QLabel;
    eye->setPixmap(peopleGlyphIcon(PeopleGlyph::eyeOff, AppColors::textTertiary(), 18).pixmap(18, 18));
    noteRow->addWidget(eye, 0, Qt::AlignTop);
    noteRow->addWidget(setupLabel(setupText("people_unlisted_note"), 12, AppColors::textSecondary()), 1);
    column->addWidget(note);
    return preview;
}

} // namespace belmiq

/*
 * Shows one poll inside a message: it draws the options with their bars, counts down to the end,
 * and sends votes, edits and the early end. A poll may come from the cache at construction; later
 * ones, from the first load, a socket event or the answer to a user's action, are put in the cache
 * and go through showPoll, which replaces _poll, recomputes the rectangles and restarts the
 * countdown. Painting and the mouse handlers share those rectangles. The user's own votes are kept
 * apart in _myVotes, because a broadcast doesn't carry them.
 */
#include "features/chat/widgets/polls/poll_widget.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/poll_service.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/chat/widgets/polls/create_poll_dialog.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

// relayout and paintEvent both add these up to place the question, the note and the rows, so a
// change to the vertical steps has to be made in both.
constexpr int kPollPad = 12;
constexpr int kPollQuestion = 22;
constexpr int kPollNote = 16;
constexpr int kPollRow = 34;
constexpr int kPollGap = 6;
constexpr int kPollFooter = 20;
const QColor kPollGold(0xFFE0B040);

// A missing end and text that can't be parsed both give none, so such a poll counts as open
// without limit and shows no time.
std::optional<QDateTime> pollEnd(const std::optional<QString>& endsAt) {
    if (!endsAt)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*endsAt, Qt::ISODateWithMs);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

QString currentPollUserId() {
    return TokenManager::instance().currentUserId().value_or(QString());
}

// Who voted for which option.
class PollVotersDialog : public QDialog {
public:
    // Works on copies of the poll and the profiles, so an update that arrives while the dialog is
    // open changes nothing in it.
    PollVotersDialog(const Poll& poll, const QHash<QString, Json>& profiles, QWidget* parent)
        : QDialog(parent)
        , _poll(poll)
        , _profiles(profiles) {
        setObjectName(QStringLiteral("poll_voters_dialog"));
        setWindowTitle(poll.question);
        QWidget* window = parent ? parent->window() : nullptr;
        const bool narrow = window && window->width() < 600;
        setMaximumWidth(560);
        // A window under 600 wide gets a dialog of its own width and 80 percent of its height: 500
        // by 800 gives 500 by 640, while a window 1200 wide gives 560 by 480.
        resize(std::min(560, window ? window->width() : 560),
               narrow ? int((window ? window->height() : 600) * 0.8) : 480);
        auto* column = new QVBoxLayout(this);
        auto* header = new QHBoxLayout;
        auto* titles = new QVBoxLayout;
        auto* question = new QLabel(poll.question, this);
        QFont bold = appFont(15);
        bold.setWeight(QFont::DemiBold);
        question->setFont(bold);
        question->setWordWrap(true);
        titles->addWidget(question);
        titles->addWidget(new QLabel(
            l10n::trArgs(QStringLiteral("poll_total_votes"), {{"count", QString::number(poll.totalVotes())}}),
            this));
        header->addLayout(titles, 1);
        auto* close = new QPushButton(QStringLiteral("✕"), this);
        close->setObjectName(QStringLiteral("poll_voters_close"));
        close->setFlat(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        header->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(header);
        auto* body = new QHBoxLayout;
        _options = new QListWidget(this);
        _options->setObjectName(QStringLiteral("poll_voters_options"));
        _options->setFixedWidth(narrow ? 130 : 200);
        for (const PollOption& option : poll.options)
            _options->addItem(option.text + QStringLiteral(" (") + QString::number(option.count) + u')');
        _voters = new QListWidget(this);
        _voters->setObjectName(QStringLiteral("poll_voters_list"));
        body->addWidget(_options);
        body->addWidget(_voters, 1);
        column->addLayout(body, 1);
        // Connected before setCurrentRow below, because that call's signal fills the voter list
        // the first time.
        connect(_options, &QListWidget::currentRowChanged, this, [this](int row) { showVoters(row); });
        int first = 0;
        for (int i = 0; i < poll.options.size(); ++i)
            if (!poll.options[i].voters.isEmpty()) {
                first = i;
                break;
            }
        _options->setCurrentRow(first);
    }

    // Prefers display_name to username. A user whose profile hasn't been fetched yields a null
    // Json, in which neither key is found, so the dots show.
    QString displayName(const QString& userId) const {
        const Json profile = _profiles.value(userId);
        for (const char* key : {"display_name", "username"})
            if (const auto found = profile.find(key);
                found != profile.end() && found->is_string() && !found->empty())
                return jsonToQString(*found);
        return QStringLiteral("...");
    }

private:
    // Row -1 means no selection and only clears the list. Otherwise each voter is one item, with
    // the username on a second line when the profile has it.
    void showVoters(int row) {
        _voters->clear();
        if (row < 0 || row >= _poll.options.size())
            return;
        const QStringList& voters = _poll.options[row].voters;
        if (voters.isEmpty()) {
            _voters->addItem(l10n::tr(QStringLiteral("poll_no_voters")));
            return;
        }
        for (const QString& id : voters) {
            const Json profile = _profiles.value(id);
            const auto user = profile.find("username");
            QString line = displayName(id);
            if (user != profile.end() && user->is_string() && !user->empty())
                line += QStringLiteral("\n@") + jsonToQString(*user);
            _voters->addItem(line);
        }
    }

    Poll _poll;
    QHash<QString, Json> _profiles;
    QListWidget* _options;
    QListWidget* _voters;
};

} // namespace

// One map for every PollWidget, so a voter fetched for one poll is known to the others.
// resolveVoterProfiles fills it and openVoters copies it into the dialog.
QHash<QString, Json>& PollWidget::voterProfiles() {
    static QHash<QString, Json> profiles;
    return profiles;
}

// The comparison is strict, so at the very moment of the end the poll still counts as open. A poll
// without a usable end stays open.
bool PollWidget::isEnded(const std::optional<QString>& endsAt, const QDateTime& now) {
    const std::optional<QDateTime> end = pollEnd(endsAt);
    return end && *end < now.toUTC();
}

// Shows at most two units, and days stand alone: 90000 seconds give 1 day, 5400 give 1 hour 30
// minutes, 125 give 2 minutes 5 seconds, and 45 just seconds. An empty string means there is no
// end to show.
QString PollWidget::remainingTimeText(const std::optional<QString>& endsAt, const QDateTime& now) {
    const std::optional<QDateTime> end = pollEnd(endsAt);
    if (!end)
        return QString();
    if (*end < now.toUTC())
        return l10n::tr(QStringLiteral("poll_ended"));
    const qint64 left = now.toUTC().secsTo(*end);
    const auto part = [](qint64 number, const char* unit) {
        return QString::number(number) + l10n::tr(QLatin1String(unit));
    };
    QString time;
    if (left >= 86400)
        time = part(left / 86400, "poll_d");
    else if (left >= 3600)
        time = part(left / 3600, "poll_h") + u' ' + part(left % 3600 / 60, "poll_m");
    else if (left < 60)
        time = part(left, "poll_s");
    else
        time = part(left / 60, "poll_m") + u' ' + part(left % 60, "poll_s");
    return l10n::trArgs(QStringLiteral("poll_ends_in"), {{"time", time}});
}

// Every option sharing the top count wins, so counts 3, 3 and 1 give two winners. With no votes at
// all nobody does, where a plain comparison with a top of 0 would pick every option.
QSet<QString> PollWidget::winners(const QList<PollOption>& options) {
    qint64 top = 0;
    for (const PollOption& option : options)
        top = std::max(top, option.count);
    QSet<QString> won;
    if (top == 0)
        return won;
    for (const PollOption& option : options)
        if (option.count == top)
            won.insert(option.id);
    return won;
}

PollWidget::PollWidget(QString messageId, bool mayEnd, ApiConfig& endpoints, QWidget* parent)
    : QWidget(parent)
    , _messageId(std::move(messageId))
    , _mayEnd(mayEnd)
    , _endpoints(endpoints) {
    setObjectName(QStringLiteral("poll_") + _messageId);
    setMouseTracking(true);
    // A cached poll shows at once, with the votes stored in it, while load() still asks for the
    // current one.
    if (const std::optional<Poll> cached = CacheManager::instance().polls.get(_messageId)) {
        _poll = cached;
        _myVotes = cached->myVotes;
        _loading = false;
    }
    // Nobody can be connected to wantedHeightChanged yet, so the creator has to read
    // wantedHeight() for the first height.
    relayout();
    spawn(load(), this, QStringLiteral("loading a poll"));
    if (WsClient* socket = _endpoints.communityWs())
        _updates = connect(socket, &WsClient::message, this, &PollWidget::onSocketEvent);
}

PollWidget::~PollWidget() {
    stopCountdown();
    disconnect(_updates);
}

bool PollWidget::canEdit() const {
    return _poll && _poll->authorId == currentPollUserId();
}

// The author may end the poll, and so may a user for whom the creator passed mayEnd; editing is
// left to the author.
bool PollWidget::canEnd() const {
    return canEdit() || (_poll && _mayEnd);
}

QCoro::Task<> PollWidget::load() {
    StillShown shown(this);
    PollService polls(_endpoints);
    QCoro::Task<std::optional<Poll>> loading = polls.getPollByMessage(_messageId);
    const std::optional<Poll> poll = co_await std::move(loading);
    if (!shown)
        co_return;
    // Cleared on failure too: without a poll, paintEvent then changes from the dots to the error
    // text, while a cached poll stays on screen.
    _loading = false;
    if (poll) {
        CacheManager::instance().polls.put(_messageId, *poll);
        showPoll(*poll, true);
        spawn(resolveVoterProfiles(), this, QStringLiteral("loading voters"));
    } else {
        relayout();
    }
}

void PollWidget::onSocketEvent(const Json& event) {
    if (!event.is_object() || event.value("type", std::string()) != "poll_updated")
        return;
    // An event about a poll in another message is dropped here by its message_id, before the whole
    // poll is parsed.
    const auto found = event.find("poll");
    if (found == event.end() || !found->is_object() ||
        found->value("message_id", std::string()) != _messageId.toStdString())
        return;
    Poll poll;
    try {
        poll = Poll::fromJson(*found);
    } catch (const std::exception&) {
        return;
    }
    // Broadcast to everybody: it carries nobody's own votes, so ours stay.
    poll = poll.copyWith(_myVotes);
    CacheManager::instance().polls.put(_messageId, poll);
    showPoll(poll, false);
    spawn(resolveVoterProfiles(), this, QStringLiteral("loading voters"));
}

// takeVotes tells whether the votes in the poll replace _myVotes; callers pass false after filling
// them from _myVotes with copyWith. _poll has to be set first, because relayout and the countdown
// read it.
void PollWidget::showPoll(const Poll& poll, bool takeVotes) {
    _poll = poll;
    if (takeVotes)
        _myVotes = poll.myVotes;
    _loading = false;
    relayout();
    startCountdownIfNeeded();
}

// Cancels the old timer first, so at most one runs and a changed end takes effect. No timer starts
// for a poll without an end or past it.
void PollWidget::startCountdownIfNeeded() {
    stopCountdown();
    if (!_poll)
        return;
    const std::optional<QDateTime> end = pollEnd(_poll->endsAt);
    if (!end || *end < Clock::instance().now().toUTC())
        return;
    _countdown = Clock::instance().periodic(1000, this, [this] {
        // Past the end the menu goes and the winners show.
        if (_poll && isEnded(_poll->endsAt, Clock::instance().now())) {
            stopCountdown();
            relayout();
        }
        update();
    });
}

void PollWidget::stopCountdown() {
    if (_countdown)
        Clock::instance().cancel(_countdown);
    _countdown = 0;
}

QCoro::Task<> PollWidget::resolveVoterProfiles() {
    StillShown shown(this);
    if (!_poll)
        co_return;
    // Collects the ids first, each once even if the voter chose several options, so the loop below
    // doesn't walk _poll, which may be replaced during a wait.
    QStringList missing;
    for (const PollOption& option : _poll->options)
        for (const QString& id : option.voters)
            if (!voterProfiles().contains(id) && !missing.contains(id))
                missing << id;
    if (missing.isEmpty())
        co_return;
    ProfileService profiles(_endpoints);
    for (const QString& id : std::as_const(missing)) {
        QCoro::Task<std::optional<User>> fetching = profiles.getProfile(id);
        const std::optional<User> user = co_await std::move(fetching);
        // The map is static, so it is filled even when the widget is no longer shown. A failed
        // fetch leaves the id out, and a later call tries it again.
        if (user)
            voterProfiles().insert(id, user->toJson());
    }
    if (shown)
        update();
}

int PollWidget::wantedHeight() const {
    return _height;
}

// Lays out from top to bottom. A single-choice poll with two options has rows at y 38 and 78, the
// footer at 118 and a height of 118 + 20 + 12 = 150; the multiple-choice note adds 16. The menu
// rectangle is null unless the user may end a poll that is still open, which both hides the button
// and keeps clicks from reaching it.
void PollWidget::relayout() {
    _optionRects.clear();
    int height = kLoadingHeight;
    if (_poll) {
        int y = kPollPad;
        _menuRect = canEnd() && !isEnded(_poll->endsAt, Clock::instance().now())
                        ? QRect(width() - kPollPad - 24, y, 24, 22)
                        : QRect();
        y += kPollQuestion + 4;
        if (_poll->multiple)
            y += kPollNote;
        for (int i = 0; i < _poll->options.size(); ++i) {
            _optionRects << QRect(kPollPad, y, width() - 2 * kPollPad, kPollRow);
            y += kPollRow + kPollGap;
        }
        _totalRect = QRect(kPollPad, y, 120, kPollFooter);
        height = y + kPollFooter + kPollPad;
    }
    // Signals only on a real change, so calling relayout from paintEvent doesn't ask for a new
    // height each time.
    if (height != _height) {
        _height = height;
        emit wantedHeightChanged(height);
    }
    update();
}

QRect PollWidget::optionRect(int index) const {
    return _optionRects.value(index);
}

void PollWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangles depend on the width, so a resize shows up here as a row width that no longer
    // fits, and they are computed anew before drawing. The repaint that relayout requests finds
    // them matching, so this doesn't repeat.
    if (_optionRects.size() != (_poll ? _poll->options.size() : 0) ||
        (!_optionRects.isEmpty() && _optionRects[0].width() != width() - 2 * kPollPad))
        relayout();
    const QDateTime now = Clock::instance().now();
    if (!_poll) {
        painter.setPen(AppColors::textSecondary());
        painter.setFont(appFont(13));
        painter.drawText(rect(), Qt::AlignCenter,
                         _loading ? QStringLiteral("…") : l10n::tr(QStringLiteral("poll_load_error")));
        return;
    }
    const Poll& poll = *_poll;
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(card, 10, 10);
    QFont bold = appFont(15);
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(AppColors::onSurface());
    QRect question(kPollPad, kPollPad, width() - 2 * kPollPad - (_menuRect.isNull() ? 0 : 28), kPollQuestion);
    QString title = poll.question;
    painter.drawText(question, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(title, Qt::ElideRight, question.width()));
    if (poll.editedAt) {
        const int used = std::min(question.width(), QFontMetrics(bold).horizontalAdvance(title));
        painter.setFont(appFont(11));
        painter.setPen(AppColors::textSecondary());
        painter.drawText(question.adjusted(used + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("(") + l10n::tr(QStringLiteral("edited")) + u')');
    }
    if (!_menuRect.isNull()) {
        painter.setPen(AppColors::textSecondary());
        painter.setFont(appFont(16));
        painter.drawText(_menuRect, Qt::AlignCenter, QStringLiteral("⋮"));
    }
    int y = kPollPad + kPollQuestion + 4;
    if (poll.multiple) {
        painter.setFont(appFont(11));
        painter.setPen(AppColors::textSecondary());
        painter.drawText(QRect(kPollPad, y, width(), kPollNote), Qt::AlignLeft | Qt::AlignVCenter,
                         l10n::tr(QStringLiteral("poll_multiple_choice")));
    }
    const bool ended = isEnded(poll.endsAt, now);
    const QSet<QString> won = ended ? winners(poll.options) : QSet<QString>();
    const qint64 total = poll.totalVotes();
    for (int i = 0; i < poll.options.size(); ++i) {
        const PollOption& option = poll.options[i];
        const QRect row = _optionRects.value(i);
        const bool mine = _myVotes.contains(option.id);
        const bool winner = won.contains(option.id);
        const QColor accent = winner ? kPollGold
                              : mine ? AppColors::primary()
                                     : AppColors::onSurfaceAlpha(0.10);
        painter.setPen(winner || mine ? QPen(accent, 1.2) : Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.04));
        painter.drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        // The bar is the option's share of the total, not of the leading option: 3 of 4 votes fill
        // three quarters of the row. The check on total also keeps the division away from zero.
        if (total > 0 && option.count > 0) {
            QColor bar = accent;
            bar.setAlphaF(winner || mine ? 0.28 : 0.10);
            painter.setPen(Qt::NoPen);
            painter.setBrush(bar);
            painter.drawRoundedRect(
                QRectF(row.left(), row.top(), row.width() * double(option.count) / total, row.height()), 7,
                7);
        }
        int x = row.left() + 10;
        painter.setFont(appFont(13));
        if (mine) {
            painter.setPen(AppColors::primary());
            painter.drawText(QRect(x, row.top(), 18, row.height()), Qt::AlignCenter, QStringLiteral("✔"));
            x += 20;
        }
        if (winner) {
            painter.setPen(kPollGold);
            painter.drawText(QRect(x, row.top(), 18, row.height()), Qt::AlignCenter, QStringLiteral("🏆"));
            x += 20;
        }
        // Each share is rounded by itself, so the figures needn't add up to 100: three options
        // with one vote each, out of 3, show 33 three times.
        const int percent = total > 0 ? int(std::lround(double(option.count) / total * 100)) : 0;
        const QString counts = QString::number(option.count) + u' ' +
                               l10n::tr(option.count == 1 ? QStringLiteral("poll_vote_singular")
                                                          : QStringLiteral("poll_vote_plural")) +
                               QStringLiteral("  ") + QString::number(percent) + u'%';
        QFont text = appFont(14);
        if (mine)
            text.setWeight(QFont::DemiBold);
        painter.setFont(appFont(12));
        const int countsWidth = QFontMetrics(painter.font()).horizontalAdvance(counts);
        painter.setPen(AppColors::textSecondary());
        painter.drawText(QRect(row.right() - 10 - countsWidth, row.top(), countsWidth, row.height()),
                         Qt::AlignRight | Qt::AlignVCenter, counts);
        painter.setFont(text);
        painter.setPen(AppColors::onSurface());
        // The counts are measured first, so the label gets what is left, less 10 at the right edge
        // and 10 between the two, and is elided to that.
        const QRect label(x, row.top(), row.right() - 20 - countsWidth - x, row.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(text).elidedText(option.text, Qt::ElideRight, label.width()));
    }
    painter.setFont(appFont(12));
    painter.setPen(AppColors::textSecondary());
    QString footer = l10n::trArgs(QStringLiteral("poll_total_votes"), {{"count", QString::number(total)}});
    // Replaces the provisional width of 120 from relayout, so that the click area fits the text
    // and the time left starts right after it.
    _totalRect.setWidth(QFontMetrics(painter.font()).horizontalAdvance(footer) + 4);
    painter.drawText(_totalRect, Qt::AlignLeft | Qt::AlignVCenter, footer);
    const QString left = remainingTimeText(poll.endsAt, now);
    if (!left.isEmpty()) {
        painter.setPen(ended ? AppColors::danger() : AppColors::textSecondary());
        painter.drawText(QRect(_totalRect.right() + 4, _totalRect.top(), width(), kPollFooter),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("·  ⏱ ") + left);
    }
}

void PollWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    bool hand = _totalRect.contains(at) || _menuRect.contains(at);
    if (_poll && !isEnded(_poll->endsAt, Clock::instance().now()))
        for (const QRect& row : std::as_const(_optionRects))
            hand = hand || row.contains(at);
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PollWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_poll)
        return;
    const QPoint at = event->position().toPoint();
    if (_menuRect.contains(at)) {
        openMenu();
        return;
    }
    if (_totalRect.contains(at)) {
        openVoters();
        return;
    }
    for (int i = 0; i < _optionRects.size() && i < _poll->options.size(); ++i)
        if (_optionRects[i].contains(at)) {
            vote(_poll->options[i].id);
            return;
        }
}

// _voting lets one vote run at a time, so a second click during the request sends nothing. The end
// is checked against Clock before the request starts.
void PollWidget::vote(const QString& optionId) {
    if (_voting || !_poll || isEnded(_poll->endsAt, Clock::instance().now()))
        return;
    _voting = true;
    spawn(sendVote(optionId), this, QStringLiteral("voting"));
}

// The id is taken by value: the click passes a reference into _poll, which may be replaced while
// the request is under way.
QCoro::Task<> PollWidget::sendVote(QString optionId) {
    StillShown shown(this);
    PollService polls(_endpoints);
    QCoro::Task<std::optional<Poll>> voting = polls.vote(optionId, _poll->id);
    const std::optional<Poll> poll = co_await std::move(voting);
    if (!shown)
        co_return;
    // Released before the answer is looked at, so after a failed vote the user can try again.
    _voting = false;
    if (!poll)
        co_return;
    CacheManager::instance().polls.put(_messageId, *poll);
    showPoll(*poll, true);
    spawn(resolveVoterProfiles(), this, QStringLiteral("loading voters"));
}

// Reached through _menuRect, which is set only while canEnd() holds and the poll is open, so
// ending is offered without a further check; editing is added for the author alone.
void PollWidget::openMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("poll_menu"));
    if (canEdit())
        menu.addAction(l10n::tr(QStringLiteral("edit_poll")), this,
                       [this] { spawn(editPoll(), this, QStringLiteral("editing a poll")); });
    menu.addAction(l10n::tr(QStringLiteral("end_poll")), this,
                   [this] { spawn(endPoll(), this, QStringLiteral("ending a poll")); });
    menu.exec(mapToGlobal(_menuRect.bottomLeft()));
}

QCoro::Task<> PollWidget::endPoll() {
    StillShown shown(this);
    ConfirmQuestion question{QStringLiteral("end_poll"),
                             l10n::tr(QStringLiteral("end_poll_confirm_title")),
                             l10n::tr(QStringLiteral("end_poll_confirm_body")),
                             l10n::tr(QStringLiteral("cancel")),
                             l10n::tr(QStringLiteral("end_poll")),
                             true};
    QCoro::Task<bool> asking = ConfirmDialog::ask(this, std::move(question));
    const bool yes = co_await std::move(asking);
    // The question can stay open for a while, so _poll is checked again here and its id is read
    // only after the wait.
    if (!shown || !yes || !_poll)
        co_return;
    PollService polls(_endpoints);
    QCoro::Task<std::optional<Poll>> ending = polls.endPoll(_poll->id);
    const std::optional<Poll> poll = co_await std::move(ending);
    if (!shown)
        co_return;
    if (!poll) {
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    // Own votes are put back from _myVotes before caching, so a widget built later from the cache
    // shows them too.
    const Poll kept = poll->copyWith(_myVotes);
    CacheManager::instance().polls.put(_messageId, kept);
    showPoll(kept, false);
}

QCoro::Task<> PollWidget::editPoll() {
    StillShown shown(this);
    if (!_poll)
        co_return;
    QCoro::Task<std::optional<CreatePollResult>> asking = askForPoll(this, *_poll);
    const std::optional<CreatePollResult> result = co_await std::move(asking);
    if (!shown || !result || !_poll)
        co_return;
    // Pairs each text with its id, or with none for an option the user added. An option that was
    // removed or blanked is simply absent from the list.
    QList<PollOptionEdit> options;
    for (qsizetype i = 0; i < result->options.size(); ++i)
        options.append({result->optionIds.value(i), result->options[i]});
    PollService polls(_endpoints);
    QCoro::Task<std::optional<Poll>> editing = polls.editPoll(options, _poll->id, result->question);
    const std::optional<Poll> poll = co_await std::move(editing);
    if (!shown)
        co_return;
    if (!poll) {
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    CacheManager::instance().polls.put(_messageId, *poll);
    showPoll(*poll, true);
}

void PollWidget::openVoters() {
    if (!_poll)
        return;
    auto* dialog = new PollVotersDialog(*_poll, voterProfiles(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda captures nothing and takes the dialog as a parameter, because a coroutine keeps
    // its parameters while the lambda object, and any captures with it, is gone after this
    // statement. The QPointer turns null when the dialog deletes itself on close.
    spawn(
        [](QPointer<QDialog> shown) -> QCoro::Task<> {
            co_await openDialogAndWait(shown, OutsideClick::closes);
        }(dialog),
        this, QStringLiteral("showing voters"));
}

} // namespace belmiq

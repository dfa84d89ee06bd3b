#pragma once

#include "core/models/poll.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ApiConfig;

// The card of a poll message: question, options with their bars, counts and shares, the total
// (which opens who voted) and the time left. A tap on an option votes; the author may edit
// and end the poll, a moderator end it. It follows the channel's "poll_updated" events, which
// carry nobody's own votes, so the user's own votes shown stay those of the user.
class PollWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadingHeight = 60;

    // The polls seen, by message id, and voters' profiles, shared by every card.
    static QHash<QString, Json>& voterProfiles();

    PollWidget(QString messageId, bool mayEnd, ApiConfig& endpoints, QWidget* parent = nullptr);
    ~PollWidget() override;

    QString messageId() const { return _messageId; }
    const std::optional<Poll>& poll() const { return _poll; }
    const QStringList& myVotes() const { return _myVotes; }
    bool isLoading() const { return _loading; }
    int wantedHeight() const;

    // The rules the card draws by, at `now`.
    static bool isEnded(const std::optional<QString>& endsAt, const QDateTime& now);
    // Empty when the poll never ends.
    static QString remainingTimeText(const std::optional<QString>& endsAt, const QDateTime& now);
    // Every option with the highest count, none when nobody voted.
    static QSet<QString> winners(const QList<PollOption>& options);

    void vote(const QString& optionId);
    void openVoters();
    // Where an option's row is, for taps (and tests).
    QRect optionRect(int index) const;
    QRect totalRect() const { return _totalRect; }
    QRect menuRect() const { return _menuRect; }
    bool canEdit() const;
    bool canEnd() const;

signals:
    void wantedHeightChanged(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> sendVote(QString optionId);
    QCoro::Task<> endPoll();
    QCoro::Task<> editPoll();
    QCoro::Task<> resolveVoterProfiles();
    void onSocketEvent(const Json& event);
    void showPoll(const Poll& poll, bool takeVotes);
    void startCountdownIfNeeded();
    void stopCountdown();
    void relayout();
    void openMenu();

    QString _messageId;
    bool _mayEnd;
    ApiConfig& _endpoints;
    std::optional<Poll> _poll;
    QStringList _myVotes;
    bool _loading = true;
    bool _voting = false;
    int _countdown = 0;
    QMetaObject::Connection _updates;
    QList<QRect> _optionRects;
    QRect _totalRect;
    QRect _menuRect;
    int _height = kLoadingHeight;
};

} // namespace belmiq

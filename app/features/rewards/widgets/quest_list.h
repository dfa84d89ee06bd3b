#pragma once

#include "features/rewards/models/quests.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace belmiq {

using QuestAction = std::function<void()>;
// The action of an open quest's trigger, or none for an informational quest.
using QuestActionChooser = std::function<QuestAction(const QString& trigger)>;

// One quest: its trophy, task, reward, Sparks bonus, progress and state. With an action the
// whole card is a button.
class QuestCard : public QWidget {
    Q_OBJECT
public:
    QuestCard(const Quest& quest, QuestAction action, QWidget* parent = nullptr);
    bool hasAction() const { return bool(_action); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _done;
    QuestAction _action;
};

// The quests of the rewards screen: a header with the done count, an overall bar and a card
// per quest in the given order.
class QuestSection : public QWidget {
    Q_OBJECT
public:
    QuestSection(const QList<Quest>& quests, const QuestActionChooser& actionFor, QWidget* parent = nullptr);
};

// A fully rounded primary-tinted label: the quest count and the screen's "New" count.
QLabel* questPill(const QString& text);

// The name a quest's reward goes by.
QString questItemName(const RewardItem& item);

} // namespace belmiq

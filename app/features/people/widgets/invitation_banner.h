#pragma once

#include "core/models/friend.h"

#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace belmiq {

// The top of the people directory while friend requests wait: who sent them, up to three of
// their avatars, a button to the pending requests and a close button. Below 520 wide inside,
// the review button moves under the text.
class InvitationBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 520;

    InvitationBanner(QList<Friend> requests, qreal sideInset, std::function<void()> review,
                     std::function<void()> dismiss, QWidget* parent = nullptr);

    QString headline() const;
    // The width of the avatar group: (count − 1) × 28 + 36.
    int avatarGroupWidth() const;
    bool reviewInRow() const { return _inRow; }
    QAbstractButton* reviewButton() const { return _review; }
    QAbstractButton* closeButton() const { return _close; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply);

    QList<Friend> _requests;
    qreal _inset;
    QWidget* _avatars;
    QLabel* _headline;
    QLabel* _waiting;
    QAbstractButton* _review;
    QAbstractButton* _close;
    bool _inRow = true;
};

} // namespace belmiq

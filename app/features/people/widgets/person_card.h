#pragma once

#include "core/models/person.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QVariantAnimation;

namespace belmiq {

class BannerBackdrop;
class CountBadge;
class FacetStrip;
class GameBanner;
class PersonHeadline;
class PinnedFooter;
class SentChip;

// What a person card raises; the directory carries each out.
struct PersonCardActions {
    std::function<void()> addFriend; // "Add friend" and "Accept"
    std::function<void()> hide;
    std::function<void()> block;
    std::function<void()> report;
    std::function<void()> viewProfile;
    std::function<void()> copyUsername;
};

// What a person card shows and raises: the person with the current friend state, the viewer's
// answers (those the person shares come first) and what its buttons do.
struct PersonCardBinding {
    Person person;
    PersonAnswers mine;
    PersonCardActions actions;
};

// One person of the people directory: a banner of their games, avatar, name and presence, one
// strip per facet with the answers the viewer shares first, and the friend action, a report
// button and a menu under a divider. It fills the height its row gives it, the footer at the
// bottom.
class PersonCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr int kInset = 20;
    static constexpr int kContentTop = 52;
    static constexpr int kAvatarRadius = 32;
    static constexpr int kFooterRow = 40;

    // `person` already carries the current friend state; the answers it shares with `mine`
    // come first.
    PersonCard(const Person& person, const PersonAnswers& mine, PersonCardActions actions,
               QWidget* parent = nullptr);
    // Shows another person (or the same one anew) and raises `actions` from then on, changing
    // only the parts that differ: a hidden card is shown again for someone else instead of a
    // new one being made.
    void rebind(const Person& person, const PersonAnswers& mine, PersonCardActions actions);

    // The one-line widths of the name and presence texts, which the grid keeps per person.
    struct Texts {
        qreal name = 0;
        qreal presence = 0;
    };
    static Texts textsOf(const Person& person);
    // The height the card's content needs at a width (the grid sizes rows with it before any
    // card of the row exists); with the person's texts, no text is laid out while they fit.
    static int heightFor(const Person& person, int width, const Texts* texts = nullptr);

    const Person& person() const { return _person; }
    bool isHovered() const { return _hovered; }
    // 0 resting, 1 hovered; the frame's glow eases between them over 150 ms.
    qreal glow() const { return _glow; }
    // "New here" or "{n} shared".
    QString sharedText() const;
    bool sharedHighlighted() const { return _person.sharedCount > 0; }
    // The friend button (add or accept), or none when the card shows the sent chip.
    QAbstractButton* friendButton() const { return _friendButton; }
    // The chip's text ("Blocked", "Friends", "Request sent"), empty while a button shows.
    QString sentChipText() const { return _sentText; }
    QString nameToolTip() const;
    QString presenceToolTip() const;
    FacetStrip* strip(Facet facet) const;
    GameBanner* banner() const { return _banner; }
    PinnedFooter* content() const { return _content; }
    // The buttons Tab visits, in order: the friend button (while shown), report and more.
    QList<QWidget*> tabStops() const;
    // Builds the "More options" menu (profile, copy, hide, block), as the menu button shows it.
    QMenu* buildMenu(QWidget* parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* buildFooter();
    // The friend button (add or accept) or the chip of the friend state, made when the kind
    // changes.
    void showFriendState();
    void place();
    // The avatar and text lines' height at a width, kept for the last widths asked: layouts ask
    // again and again (for the size hint's width and the cell's), and a name of two lines is
    // laid out to answer.
    int headerHeightAt(int width) const;
    void openMenu();
    void setHovered(bool hovered);

    Person _person;
    Texts _texts;
    mutable QHash<int, int> _headerHeights;
    PersonCardActions _actions;
    bool _hovered = false;
    qreal _glow = 0;
    QVariantAnimation* _glowAnimation = nullptr;
    GameBanner* _banner;
    PinnedFooter* _content;
    BannerBackdrop* _backdrop;
    PersonHeadline* _headline;
    QList<FacetStrip*> _strips;
    CountBadge* _countPill;
    QHBoxLayout* _footerRow = nullptr;
    QAbstractButton* _friendButton = nullptr;
    SentChip* _sentChip = nullptr;
    QAbstractButton* _reportButton = nullptr;
    QAbstractButton* _menuButton = nullptr;
    QString _sentText;
};

} // namespace belmiq

/*
 * Builds the frame of a flow page and fits it to its surroundings on first show. Both widgets are
 * built for the dialog, and attach(), run from the first showEvent, looks up the parent chain for
 * an inline host. The header then listens to that host, or else to the navigator around it, and
 * each change runs refresh(), which picks back or close for the button. When a host is found, the
 * body takes its scroll area apart and puts the padded content straight into its own layout.
 */
#include "shared/widgets/rivovur_dialog_body.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/rivovur_dialog_shell.h"
#include "shared/widgets/rivovur_flow_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Side of the square button, and also the empty space kept after the title at the row's other end.
constexpr int kDialogHeaderTrailingGap = 40;

// A scroll area as tall as its content; the dialog's height limit makes it scroll. A change of
// the content's size reaches the layouts above, so the dialog can follow it.
class ContentHighScrollArea : public QScrollArea {
public:
    void setContent(QWidget* content) {
        setWidget(content);
        content->installEventFilter(this);
    }
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        // Room for the scroll bar is always counted in, so the content keeps its width when the
        // bar appears: content of 300 by 500 with a bar of 14 asks for 314 by 500.
        return {content.width() + verticalScrollBar()->sizeHint().width(), content.height() + 2 * frameWidth()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A layout inside the content posts this event to it when its size needs change.
        // updateGeometry() passes the news to the layout that holds the scroll area, and so up to
        // the dialog.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The base class filters the same widget to keep its scroll bars right, so the event must
        // still reach it.
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

RivovurDialogHeader::RivovurDialogHeader(QString title, QWidget* parent)
    : QWidget(parent), _button(new QToolButton), _title(new QLabel(std::move(title))) {
    setObjectName(QStringLiteral("rivovur_dialog_header"));
    _button->setObjectName(QStringLiteral("rivovur_dialog_header_button"));
    _button->setIconSize(QSize(20, 20));
    _button->setAutoRaise(true);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setFixedSize(kDialogHeaderTrailingGap, kDialogHeaderTrailingGap);
    _title->setObjectName(QStringLiteral("rivovur_dialog_title"));
    QFont font = _title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    _title->setTextFormat(Qt::PlainText);
    // The title's length has no say in the row's width, so a long title is cut off instead of
    // widening the dialog.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 0, 0);
    row->setSpacing(4);
    row->addWidget(_button);
    row->addWidget(_title, 1);
    row->addSpacing(kDialogHeaderTrailingGap);
    connect(_button, &QToolButton::clicked, this, &RivovurDialogHeader::press);
    // A language change can come before the first show. Both pointers are still null then, and
    // refresh() settles on close.
    l10n::followLanguage(this, [this] { refresh(); });
}

void RivovurDialogHeader::setTitle(const QString& title) {
    _title->setText(title);
}

void RivovurDialogHeader::showEvent(QShowEvent* event) {
    attach();
    QWidget::showEvent(event);
}

// Where the header stands is known only once its page is placed in a dialog or a host.
void RivovurDialogHeader::attach() {
    // A widget can be shown many times; a second pass would connect the signals again.
    if (_attached)
        return;
    _attached = true;
    _host = RivovurFlowHost::maybeOf(this);
    if (_host) {
        connect(_host, &RivovurFlowHost::canGoBackChanged, this, &RivovurDialogHeader::refresh);
    } else {
        _navigator = Navigator::of(this);
        if (_navigator)
            connect(_navigator, &Navigator::pagesChanged, this, &RivovurDialogHeader::refresh);
    }
    refresh();
}

bool RivovurDialogHeader::pageHasOneBelow() const {
    if (!_navigator)
        return false;
    const QList<QWidget*> pages = _navigator->pages();
    // Counting starts at 1 because the first page has nothing below it. With pages A and B, the
    // header in A keeps close even while B covers it, and the one in B shows back.
    for (qsizetype index = 1; index < pages.size(); ++index)
        if (pages[index] == this || pages[index]->isAncestorOf(this))
            return true;
    return false;
}

void RivovurDialogHeader::refresh() {
    _back = _host ? _host->canGoBack() : pageHasOneBelow();
    const HomeIcon icon = _back ? HomeIcon::arrowBack : HomeIcon::close;
    const bool mirrored = _back && isRightToLeft(); // back points to where reading came from
    _button->setIcon(paintedIcon(20, [icon, mirrored](QPainter& painter, const QRectF& box) {
        // Together the two steps map x to twice the centre minus x: with the centre at 10, a point
        // at 3 lands on 17.
        if (mirrored) {
            painter.translate(box.center().x() * 2, 0);
            painter.scale(-1, 1);
        }
        paintHomeIcon(painter, icon, box, AppColors::onSurface70());
    }));
    _button->setToolTip(l10n::tr(_back ? QStringLiteral("back") : QStringLiteral("close")));
    _button->setAccessibleName(_button->toolTip());
}

void RivovurDialogHeader::press() {
    if (_host) {
        // On the host's first step a press does nothing; the closing branch below is for the
        // dialog alone.
        if (_host->canGoBack())
            _host->onBack();
        return;
    }
    // Goes by the state refresh() last painted, so the press does what the icon shows.
    if (_back && _navigator)
        spawn(popPage(), this, QStringLiteral("going back in the dialog"));
    else
        closeRivovurDialog(this);
}

QCoro::Task<> RivovurDialogHeader::popPage() {
    // Nothing of the header is read after the await, since the page being popped can be the one
    // that holds it.
    QPointer<Navigator> navigator = _navigator;
    if (navigator)
        co_await navigator->maybePop();
}

RivovurDialogBody::RivovurDialogBody(QString title, QWidget* content, QWidget* parent)
    : QWidget(parent), _header(new RivovurDialogHeader(std::move(title))), _padded(new QWidget),
      _scroll(nullptr), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("rivovur_dialog_body"));
    auto* padding = new QVBoxLayout(_padded);
    padding->setContentsMargins(24, 8, 24, 24);
    padding->addWidget(content);
    auto* scroll = new ContentHighScrollArea;
    scroll->setObjectName(QStringLiteral("rivovur_dialog_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setContent(_padded);
    _scroll = scroll;
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addWidget(_header);
    _layout->addWidget(_scroll, 1);
}

void RivovurDialogBody::showEvent(QShowEvent* event) {
    attach();
    QWidget::showEvent(event);
}

// Inline the content leaves the scroll area and its padding, and the title row follows the
// host's first step.
void RivovurDialogBody::attach() {
    // Must run once: after an inline pass _scroll is null, and the steps below would use it.
    if (_attached)
        return;
    _attached = true;
    RivovurFlowHost* host = RivovurFlowHost::maybeOf(this);
    if (!host)
        return;
    _padded->removeEventFilter(_scroll);
    // Taking the content out leaves it without a parent; otherwise deleting the scroll area would
    // delete it too.
    _scroll->takeWidget();
    _layout->removeWidget(_scroll);
    delete _scroll;
    _scroll = nullptr;
    _padded->layout()->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
    _layout->addWidget(_padded);
    // Changing a widget's parent hides it, so it has to be shown again.
    _padded->show();
    // The signal tells only later changes, so the starting state is set by hand.
    _header->setVisible(host->canGoBack());
    connect(host, &RivovurFlowHost::canGoBackChanged, _header, &QWidget::setVisible);
}

} // namespace belmiq

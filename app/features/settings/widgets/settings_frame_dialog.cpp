/*
 * Lays a settings dialog out in one of two ways and keeps it matched to its window. In the wide
 * layout the side bar and the page stand side by side; in the narrow one a single one of them
 * fills the dialog, and _showingContent says which. startFrame() does the first build, and a
 * change of layout or a step between list and page goes through rebuildFrame(), which makes a new
 * frame and puts the page into it. The status text is kept outside the frame, so it outlasts such
 * a rebuild.
 */
#include "features/settings/widgets/settings_frame_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

// Only the empty root layout is made here; placing and building wait for startFrame(). The look
// parameter has been moved from, so the body must read _look.
SettingsFrameDialog::SettingsFrameDialog(Look look, QWidget* window)
    : QDialog(window)
    , _look(std::move(look))
    , _window(window) {
    setObjectName(_look.dialogName);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
}

// The timer's callback uses this dialog, so it is cancelled here too, for a dialog destroyed
// without passing through done().
SettingsFrameDialog::~SettingsFrameDialog() {
    cancelStatusTimer();
}

// place() comes first so that _wide is known for the first build. With _frame still null it does
// not build anything itself, so the frame is made once.
void SettingsFrameDialog::startFrame() {
    if (_window)
        _window->installEventFilter(this);
    place();
    rebuildFrame();
}

// Null while the narrow layout shows the list, since there is no content host then.
QWidget* SettingsFrameDialog::page() const {
    return _content ? _content->page() : nullptr;
}

// _closing is set before closeDown(), so a done() from inside it does not start the closing work
// again, and showStatus() ignores messages from then on.
void SettingsFrameDialog::done(int result) {
    if (!_closing) {
        _closing = true;
        cancelStatusTimer();
        closeDown();
    }
    QDialog::done(result);
}

bool SettingsFrameDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QDialog::eventFilter(watched, event);
}

void SettingsFrameDialog::keyPressEvent(QKeyEvent* event) {
    // On the narrow layout Escape goes back to the list before it closes the dialog.
    if (event->key() == Qt::Key_Escape && !_wide && _showingContent) {
        _showingContent = false;
        rebuildFrame();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The layout follows the window's width: framed and inset from 600 up, else the whole window.
void SettingsFrameDialog::place() {
    const bool wide = placeSettingsDialog(*this, _window);
    // A resize within one layout just places the dialog again; the frame is rebuilt when the width
    // crosses the limit, such as from 650 to 590. _wide is stored first because rebuildFrame()
    // reads it.
    if (wide != _wide) {
        _wide = wide;
        if (_frame)
            rebuildFrame();
    }
}

// In the wide layout the page is already in view, so _showingContent stays as it is.
void SettingsFrameDialog::openSelectedPage() {
    if (_wide)
        return;
    _showingContent = true;
    rebuildFrame();
}

void SettingsFrameDialog::rebuildFrame() {
    QWidget* page = (_wide || _showingContent) ? pageForFrame() : nullptr;
    // The narrow list has no place for a page. pageOffFrame() runs before the old frame goes,
    // because a page still parented inside that frame would be deleted with it.
    if (!page)
        pageOffFrame();
    if (_frame) {
        _root->removeWidget(_frame);
        _frame->hide();
        // The back button calls this from its own click and sits in the old frame, so the frame
        // must live until that handler has returned.
        _frame->deleteLater();
    }
    _rows.clear();
    // Colours are read again on every build, so a theme chosen meanwhile repaints the frame too.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                      .arg(_look.dialogName, AppColors::background().name(QColor::HexArgb),
                           _wide ? QStringLiteral("16") : QStringLiteral("0")));
    auto* frame = new QWidget;
    frame->setObjectName(_look.prefix + (_wide ? QStringLiteral("_wide") : QStringLiteral("_narrow")));
    // Stays null for the narrow list, which is the case page(), setContentPage() and showStatus()
    // test for.
    _content = nullptr;
    if (_wide) {
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(buildSideBar(false));
        auto* right = new QVBoxLayout;
        right->setSpacing(0);
        right->addWidget(buildHeader(false));
        right->addWidget(settingsDivider());
        _content = new SettingsContentHost;
        right->addWidget(_content, 1);
        row->addLayout(right, 1);
    } else {
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (_showingContent) {
            column->addWidget(buildHeader(true));
            column->addWidget(settingsDivider());
            _content = new SettingsContentHost;
            column->addWidget(_content, 1);
        } else {
            column->addWidget(buildSideBar(true), 1);
        }
    }
    _frame = frame;
    _root->addWidget(frame);
    if (_content) {
        // The new host gets the page and any status still showing. The timer is left running, so a
        // rebuild does not prolong the message.
        _content->setPage(page);
        _content->setStatus(_statusText, _statusIsError);
    }
    refreshRows();
}

// Does nothing on the narrow list; the next build that shows content asks pageForFrame() for its
// page.
void SettingsFrameDialog::setContentPage(QWidget* page) {
    if (_content)
        _content->setPage(page);
}

QWidget* SettingsFrameDialog::buildSideBar(bool narrow) {
    auto* bar = new QWidget;
    const QString barName = _look.prefix + QStringLiteral("_sidebar");
    bar->setObjectName(barName);
    bar->setAttribute(Qt::WA_StyledBackground);
    if (!narrow) {
        bar->setFixedWidth(_look.sideBarWidth);
        // The bar takes the dialog's rounded corners on its side: the right one in a right-to-left layout.
        const QString side =
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left");
        // The 16px must match the radius rebuildFrame() gives the wide dialog. Both uses of %3 are
        // filled with the same side, giving border-top-left-radius and border-bottom-left-radius
        // in a left-to-right layout.
        bar->setStyleSheet(QStringLiteral("#%1 { background: %2; border-top-%3-radius: 16px; "
                                          "border-bottom-%3-radius: 16px; }")
                               .arg(barName, AppColors::panelBackground().name(QColor::HexArgb), side));
    }
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* title = new QLabel;
    QFont font = appFont(narrow ? 18 : 16);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    setUpSideBarTitle(*title, narrow);
    if (narrow) {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(8, 8, 16, 8);
        // The narrow list is built without buildHeader(), so its close button has to be here.
        QToolButton* close = settingsHeaderButton(_look.prefix + QStringLiteral("_close"), HomeIcon::close,
                                                  l10n::tr(QStringLiteral("close")));
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        header->addWidget(close);
        header->addWidget(title, 1);
        column->addLayout(header);
    } else {
        title->setContentsMargins(20, 20, 20, 14);
        column->addWidget(title);
    }
    column->addWidget(settingsDivider());

    auto* list = new QWidget;
    _tabList = list;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(2);
    _rows = buildTabRows();
    for (SettingsRailRow* row : _rows)
        rows->addWidget(row);
    // The stretch stays behind the rows and keeps them at the top; refreshTabRows() inserts by
    // index in front of it.
    rows->addStretch(1);
    QScrollArea* scroll = plainScrollArea(list);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll, 1);
    addSideBarFooter(*column);
    return bar;
}

QWidget* SettingsFrameDialog::buildHeader(bool narrow) {
    auto* header = new QWidget;
    header->setObjectName(_look.prefix + QStringLiteral("_header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(narrow ? 8 : 24, 12, 12, 12);
    _tabTitle = new QLabel(tabTitle());
    _tabTitle->setObjectName(_look.prefix + QStringLiteral("_tab_title"));
    QFont font = appFont(_look.tabTitleSize);
    font.setWeight(QFont::Bold);
    _tabTitle->setFont(font);
    if (narrow) {
        QToolButton* back = settingsHeaderButton(_look.prefix + QStringLiteral("_back"), _look.backIcon,
                                                 l10n::tr(QStringLiteral("back")));
        // Scaling by -1 across turns the arrow's pixmap left to right and leaves its height alone.
        if (_look.backIconMirrored || layoutDirection() == Qt::RightToLeft)
            back->setIcon(homeIcon(_look.backIcon, AppColors::onSurface70(), 20)
                              .pixmap(20, 20)
                              .transformed(QTransform().scale(-1, 1)));
        connect(back, &QToolButton::clicked, this, [this] {
            _showingContent = false;
            rebuildFrame();
        });
        row->addWidget(back);
        row->addWidget(_tabTitle, 1);
    } else {
        row->addWidget(_tabTitle, 1);
        QToolButton* close = settingsHeaderButton(_look.prefix + QStringLiteral("_close"), HomeIcon::close,
                                                  l10n::tr(QStringLiteral("close")));
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        row->addWidget(close);
    }
    return header;
}

// Brings the list up to date without replacing rows that remain, using the object name as a row's
// identity. With A, B, C on show and A, C, D built, A and C keep their widgets, D is added and B
// is deleted.
void SettingsFrameDialog::refreshTabRows() {
    auto* rows = _tabList ? qobject_cast<QVBoxLayout*>(_tabList->layout()) : nullptr;
    if (!rows) {
        rebuildFrame();
        return;
    }
    QList<SettingsRailRow*> listed;
    for (SettingsRailRow* built : buildTabRows()) {
        const auto kept = std::find_if(_rows.begin(), _rows.end(), [built](const SettingsRailRow* row) {
            return row->objectName() == built->objectName();
        });
        if (kept == _rows.end()) {
            listed << built;
            continue;
        }
        listed << *kept;
        // A matched row leaves _rows, so it cannot be matched twice, and what is left after the
        // loop are the rows no longer wanted.
        _rows.erase(kept);
        delete built;
    }
    for (SettingsRailRow* gone : std::as_const(_rows))
        gone->deleteLater();
    _rows = listed;
    // All rows are taken out before any is put back, so each insert index is the row's final
    // position.
    for (SettingsRailRow* row : std::as_const(_rows))
        rows->removeWidget(row);
    for (int index = 0; index < _rows.size(); ++index)
        rows->insertWidget(index, _rows[index]);
    refreshRows();
}

void SettingsFrameDialog::refreshRows() {
    for (SettingsRailRow* row : _rows)
        row->setSelected(isSelectedRow(*row));
}

void SettingsFrameDialog::refreshTabTitle() {
    if (_tabTitle)
        _tabTitle->setText(tabTitle());
}

void SettingsFrameDialog::showStatus(const QString& text, bool isError) {
    if (_closing)
        return;
    // Without this the earlier message's timer would clear the new one. An error shown 1500 ms
    // after a plain message would vanish at 2000 ms instead of staying its full 3000.
    cancelStatusTimer();
    _statusText = text;
    _statusIsError = isError;
    // The text is stored even when no host exists, so a page opened before the timer ends still
    // shows it.
    if (_content)
        _content->setStatus(_statusText, _statusIsError);
    _statusTimer = Clock::instance().singleShot(isError ? 3000 : 2000, this, [this] {
        // The timer has fired, so its id is forgotten and cancelStatusTimer() will not try to
        // cancel it later.
        _statusTimer = 0;
        _statusText.reset();
        if (_content)
            _content->setStatus(std::nullopt, false);
    });
}

// An id of 0 means that no timer is pending, which lets done() and the destructor both call this.
void SettingsFrameDialog::cancelStatusTimer() {
    if (_statusTimer)
        Clock::instance().cancel(_statusTimer);
    _statusTimer = 0;
}

} // namespace belmiq

/*
 * Checks how the dialog shell moves between pages and closes, and how the same page body behaves
 * inline in a flow host. Most tests go through `runDialog()`, which starts the dialog's coroutine,
 * hands the visible shell to a callback and returns the value the dialog closed with. An empty
 * `std::any` stands for closing without a result. Observations are copied into locals inside the
 * callback, because the shell may be gone once `runDialog()` returns.
 */
#include "core/utils/navigator.h"
#include "shared/widgets/rivovur_dialog_body.h"
#include "shared/widgets/rivovur_dialog_shell.h"
#include "shared/widgets/rivovur_flow_host.h"
#include "shared/widgets/dismiss_barrier.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// A page of the flow: a titled body over `lines` lines of text.
QWidget* page(const QString& title, int lines = 1) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int line = 0; line < lines; ++line)
        column->addWidget(new QLabel(QStringLiteral("line %1").arg(line)));
    auto* page = new QWidget;
    page->setObjectName(title);
    auto* layout = new QVBoxLayout(page);
    // Without margins of its own the wrapper adds no space around the body under test.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RivovurDialogBody(title, content));
    return page;
}

// Waits for a visible shell among the top-level windows and gives null if none appears in time.
RivovurDialogShell* openShell() {
    RivovurDialogShell* found = nullptr;
    waitUntil([&found] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shell = qobject_cast<RivovurDialogShell*>(widget); shell && shell->isVisible())
                found = shell;
        return found != nullptr;
    });
    return found;
}

RivovurDialogHeader* headerOf(QWidget* page) {
    return page->findChild<RivovurDialogHeader*>();
}

// Looks the button up by object name, since the same button serves as Close on the first page and
// as Back on later ones.
QToolButton* headerButton(QWidget* page) {
    return page->findChild<QToolButton*>("rivovur_dialog_header_button");
}

// Runs a dialog flow, lets `act` drive it, and gives what the dialog closed with.
template <typename Act>
std::any runDialog(QWidget* window, Act act, int firstPageLines = 1) {
    std::optional<std::any> closed;
    // Kept in a named variable because the running coroutine reads its captures from this object
    // until the task ends.
    auto run = [&]() -> QCoro::Task<> {
        closed = co_await showRivovurDialog(window, [firstPageLines] { return page("first", firstPageLines); });
    };
    QCoro::Task<> task = run();
    RivovurDialogShell* shell = openShell();
    if (!shell) {
        // The fatal ASSERT macros return without a value, so they can't be used in a function that
        // returns `std::any`.
        ADD_FAILURE() << "no dialog opened";
        return {};
    }
    // `act` has to leave the dialog closing, as the wait below lasts until it has closed. An
    // ASSERT inside `act` leaves only the callback, not the test.
    act(shell);
    QCoro::waitFor(std::move(task));
    return closed.value_or(std::any());
}

void pressEscape(RivovurDialogShell* shell) {
    QTest::keyClick(shell, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

// A host without real steps: the test sets whether it can go back, and `backs` counts the requests
// to do so.
class TestFlowHost : public RivovurFlowHost {
public:
    bool canGoBack() const override { return back; }
    void onBack() override { ++backs; }
    void onLogin(const RivovurServerInfo&, const QString&) override {}
    void onRegister(const RivovurServerInfo&, const QString&) override {}
    void setCanGoBack(bool value) {
        // Stored before the signal goes out, so a listener that asks `canGoBack()` in response
        // gets the new value.
        back = value;
        emit canGoBackChanged(value);
    }

    bool back = false;
    int backs = 0;
};

} // namespace

TEST(RivovurDialogShell, EscapeWalksBackAPageThenClosesWithNothing) {
    QWidget window;
    window.resize(1000, 800);
    bool wasOnFirstPage = false;
    const std::any closed = runDialog(&window, [&wasOnFirstPage](RivovurDialogShell* shell) {
        shell->navigator()->push(page("second"));
        pressEscape(shell);
        ASSERT_TRUE(waitUntil([shell] { return shell->navigator()->depth() == 1; }));
        // Recorded between the two presses, to show that the first Escape removed the pushed page
        // and left the dialog open.
        wasOnFirstPage = shell->isVisible() && shell->navigator()->top()->objectName() == "first";
        pressEscape(shell);
    });
    EXPECT_TRUE(wasOnFirstPage);
    EXPECT_FALSE(closed.has_value());
}

// The window behind stays unreachable while the dialog is open; a click on it closes the dialog
// with nothing, and the window's focus comes back.
TEST(RivovurDialogShell, AClickBesideTheDialogClosesItWithNothing) {
    QWidget window;
    window.resize(1000, 800);
    auto* behind = new QPushButton(QStringLiteral("behind"), &window);
    // Placed directly in the window, so its geometry is in window coordinates and its centre, (67,
    // 23), can serve as the click position below.
    behind->setGeometry(8, 8, 120, 32);
    int pressedBehind = 0;
    QObject::connect(behind, &QPushButton::clicked, [&pressedBehind] { ++pressedBehind; });
    window.show();
    // Gives the window a known focus widget, to be compared after the dialog has closed.
    behind->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::any closed = runDialog(&window, [&](RivovurDialogShell* shell) {
        const QPointer<RivovurDialogShell> shown(shell); // it deletes itself once closed
        // Sent to the native window, the click is routed by position as a real one would be. Sent
        // to the button itself, it would skip that routing and whatever lies over the button.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, behind->geometry().center());
        EXPECT_TRUE(waitUntil([shown] { return !shown || !shown->isVisible(); }));
    });
    EXPECT_FALSE(closed.has_value());
    EXPECT_EQ(pressedBehind, 0) << "the click closed the dialog and reached nothing behind it";
    // The barrier must go with the dialog; one left behind would still cover the window.
    EXPECT_EQ(window.findChild<DismissBarrier*>(), nullptr);
    EXPECT_EQ(window.focusWidget(), behind);
}

TEST(RivovurDialogShell, TheTitleButtonGoesBackOnAPushedPageAndClosesOnTheFirst) {
    bool firstShowedClose = false;
    bool secondShowedBack = false;
    const std::any closed = runDialog(nullptr, [&](RivovurDialogShell* shell) {
        // Taken before the push, while the first page is still on top.
        QWidget* first = shell->navigator()->top();
        firstShowedClose = !headerOf(first)->showsBack() && headerButton(first)->toolTip() == "Close";
        QWidget* second = page("second");
        shell->navigator()->push(second);
        ASSERT_TRUE(waitUntil([second] { return second->isVisible(); }));
        secondShowedBack = headerOf(second)->showsBack() && headerButton(second)->toolTip() == "Back";
        headerButton(second)->click();
        ASSERT_TRUE(waitUntil([shell] { return shell->navigator()->depth() == 1; }));
        headerButton(first)->click();
    });
    EXPECT_TRUE(firstShowedClose);
    EXPECT_TRUE(secondShowedBack);
    EXPECT_FALSE(closed.has_value());
}

TEST(RivovurDialogShell, ClosesWithTheFlowsResultFromAnyPage) {
    const std::any closed = runDialog(nullptr, [](RivovurDialogShell* shell) {
        QWidget* second = page("second");
        shell->navigator()->push(second);
        // Called with a label deep inside the second page, and with two pages on the stack: any
        // widget of the flow can end the whole dialog, not just its own page.
        closeRivovurDialog(second->findChild<QLabel*>(), QStringLiteral("done"));
    });
    ASSERT_TRUE(closed.has_value());
    // `any_cast` needs the exact type, so this also checks that the QString was passed through
    // unconverted.
    EXPECT_EQ(std::any_cast<QString>(closed), "done");
}

TEST(RivovurDialogShell, ALongPageScrollsBelowAFixedTitleRow) {
    QWidget window;
    window.resize(1000, 400);
    int scrollRange = 0;
    // The two start values differ, so the comparison at the end fails if the callback never
    // measured them.
    int titleTopBefore = -1;
    int titleTopAfter = -2;
    int dialogHeight = 0;
    int dialogWidthLimit = 0;
    runDialog(
        &window,
        [&](RivovurDialogShell* shell) {
            QWidget* first = shell->navigator()->top();
            auto* scroll = first->findChild<QScrollArea*>("rivovur_dialog_scroll");
            ASSERT_NE(scroll, nullptr);
            // Settles size and layout first; before that the scroll range could still be that of
            // an unfinished layout.
            shell->adjustSize();
            QCoreApplication::processEvents();
            dialogHeight = shell->height();
            dialogWidthLimit = shell->maximumWidth();
            scrollRange = scroll->verticalScrollBar()->maximum();
            // Measured relative to the shell. If the title row were part of the scrolled content,
            // its position would move when the bar goes to its end.
            titleTopBefore = headerOf(first)->mapTo(shell, QPoint()).y();
            scroll->verticalScrollBar()->setValue(scrollRange);
            titleTopAfter = headerOf(first)->mapTo(shell, QPoint()).y();
            shell->reject();
        },
        200);
    // The 200 lines would need far more room, yet the dialog stays at least 40 px lower than the
    // 400 px window, and the rest has to be scrolled.
    EXPECT_LE(dialogHeight, 360);
    EXPECT_EQ(dialogWidthLimit, 460);
    EXPECT_GT(scrollRange, 0);
    EXPECT_EQ(titleTopBefore, titleTopAfter);
}

TEST(RivovurDialogBody, InlineTheTitleRowShowsOnlyPastTheHostsFirstStep) {
    TestFlowHost host;
    auto* layout = new QVBoxLayout(&host);
    QWidget* inlinePage = page("inline");
    layout->addWidget(inlinePage);
    host.show();
    ASSERT_TRUE(waitUntil([inlinePage] { return inlinePage->isVisible(); }));
    RivovurDialogHeader* header = headerOf(inlinePage);
    EXPECT_FALSE(header->isVisible());
    // Inline the body brings no scroll area of its own, unlike in the dialog.
    EXPECT_EQ(inlinePage->findChild<QScrollArea*>(), nullptr);

    host.setCanGoBack(true);
    // No wait here: the header has to react to the signal while it is being emitted.
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(header->showsBack());
    headerButton(inlinePage)->click();
    // Inline the button only asks the host to go back; what happens to the page is the host's
    // decision.
    EXPECT_EQ(host.backs, 1);
}

#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QToolButton;

namespace belmiq {

struct TransientNotice {
    QString text;
    int durationMs = 4000; // 0 or less: until acted on, closed or replaced
    // An optional button on the notice; pressing it runs the action and hides the notice.
    QString actionLabel;
    std::function<void()> action;
    // Something the user asked for did not happen: drawn on dark red.
    bool failure = false;
    // What the notice announces, for those who look for one kind of notice (empty for none).
    QString key{};
};

// The notice bar: a short message at the bottom of a window that goes away by itself and is
// not kept. A new notice replaces the one shown; one that stays has a close button.
class TransientNoticeHost : public QWidget {
    Q_OBJECT
public:
    // Overlays the bottom of `window`.
    explicit TransientNoticeHost(QWidget* window);
    ~TransientNoticeHost() override;

    // Where a notice raised now shows: the most recently made host whose window is on screen
    // (an open dialog's own host before the main window's), else the newest alive, or null.
    static TransientNoticeHost* instance();

    // `icon`, when not null, stands before the text.
    void showNotice(const TransientNotice& notice, const QPixmap& icon = {});
    void dismiss();
    // Takes down the notices of every host: what the session that ends showed goes with it.
    static void dismissAll();
    bool isShowing() const { return isVisible(); }
    QString text() const;
    // The shown notice's key; empty while none is shown.
    QString key() const;
    // The notice's icon as shown; null without one.
    QPixmap icon() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* _icon;
    QLabel* _label;
    QPushButton* _actionButton;
    QToolButton* _closeButton;
    std::function<void()> _action;
    QString _key;
    int _timer = 0;
};

// A dialog's own notice host, so that a notice raised while the dialog is open shows at the
// dialog's bottom edge instead of on the window behind it.
class DialogToastHost : public TransientNoticeHost {
    Q_OBJECT
public:
    explicit DialogToastHost(QDialog* dialog);
};

// Shows `text` (or the notice) on the app's host; false when there is none.
bool showTransientNotice(const QString& text);
bool showTransientNotice(const TransientNotice& notice, const QPixmap& icon = {});

} // namespace belmiq

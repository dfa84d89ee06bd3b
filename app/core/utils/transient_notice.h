#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace belmiq {

struct TransientNotice {
    QString text;
    int durationMs = 4000; // 0 or less: until acted on or replaced
    // An optional button on the notice; pressing it runs the action and hides the notice.
    QString actionLabel;
    std::function<void()> action;
};

// The app-wide notice bar: a short message at the bottom of the window that goes away by
// itself and is not kept. A new notice replaces the one shown.
class TransientNoticeHost : public QWidget {
    Q_OBJECT
public:
    // Overlays the bottom of `window` and becomes the app's host.
    explicit TransientNoticeHost(QWidget* window);

    // The most recently made host that is still alive, or null.
    static TransientNoticeHost* instance();

    void showNotice(const TransientNotice& notice);
    void dismiss();
    bool isShowing() const { return isVisible(); }
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* _label;
    QPushButton* _actionButton;
    std::function<void()> _action;
    int _timer = 0;
};

// Shows `text` (or the notice) on the app's host; false when there is none.
bool showTransientNotice(const QString& text);
bool showTransientNotice(const TransientNotice& notice);

} // namespace belmiq

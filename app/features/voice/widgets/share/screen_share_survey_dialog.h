#pragma once

#include "core/utils/json.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace belmiq {

// After a share: five stars, an optional comment and a way never to be asked again. The rating
// goes to the core's feedback with the share's metrics; a failed send keeps what was typed.
class ScreenShareSurveyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxComment = 4000;

    explicit ScreenShareSurveyDialog(Json metrics = nullptr, QWidget* parent = nullptr);

    // Opens it over `context`'s window; completes once it closes.
    static QCoro::Task<> openOver(QWidget* context, Json metrics);
    // After a share of `durationMs` ended: asks for the rating when the pacing allows, and then
    // counts as asked whatever the answer.
    static void askAfterShare(qint64 durationMs, QWidget* context, Json metrics = nullptr);

    int rating() const { return _rating; }
    bool busy() const { return _busy; }

private:
    void setRating(int rating);
    void setBusy(bool busy);
    QCoro::Task<> send();
    void closeByChoice();

    Json _metrics;
    int _rating = 0;
    bool _busy = false;
    QList<QToolButton*> _stars;
    QPlainTextEdit* _comment;
    QCheckBox* _never;
    QPushButton* _later;
    QPushButton* _send;
};

} // namespace belmiq

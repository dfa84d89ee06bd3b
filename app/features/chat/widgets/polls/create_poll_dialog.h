#pragma once

#include "core/models/poll.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// How long a new poll runs, in the order the dialog offers them.
enum class PollDuration { none, min5, min15, min30, hour1, hour6, hour12, day1, day3, week1 };

const QList<PollDuration>& pollDurations();
// Seconds, none for a poll without an end.
std::optional<qint64> pollDurationSeconds(PollDuration duration);
// "5 min", "1 hour", ..., or the no-limit text.
QString pollDurationLabel(PollDuration duration);

// What the poll dialog answers.
struct CreatePollResult {
    QString question;    // trimmed, not empty
    QStringList options; // the filled fields, trimmed, in order; at least 2
    bool multiple = false;
    std::optional<qint64> durationSeconds;   // none: no end
    QList<std::optional<QString>> optionIds; // parallel to options: the edited poll's ids
};

// Writes a new poll, or edits one: its question, 2 to 10 options, and for a new poll whether
// several options may be chosen and how long it runs.
class CreatePollDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinOptions = 2;
    static constexpr int kMaxOptions = 10;

    explicit CreatePollDialog(std::optional<Poll> poll = std::nullopt, QWidget* parent = nullptr);

    bool isEditing() const { return _editing; }
    int optionCount() const { return int(_options.size()); }
    QLineEdit* questionField() const { return _question; }
    QLineEdit* optionField(int index) const { return _options.value(index).field; }
    void addOption();
    void removeOption(int index);
    // Closes with the result when the question and at least two options are filled; else nothing.
    void submit();
    const std::optional<CreatePollResult>& result() const { return _result; }

private:
    struct OptionRow {
        QWidget* row = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* remove = nullptr;
        std::optional<QString> id;
    };
    void appendOption(const QString& text, std::optional<QString> id);
    void refreshOptions();

    bool _editing = false;
    QLineEdit* _question = nullptr;
    QVBoxLayout* _optionList = nullptr;
    QList<OptionRow> _options;
    QPushButton* _add = nullptr;
    QCheckBox* _multiple = nullptr;
    QComboBox* _duration = nullptr;
    std::optional<CreatePollResult> _result;
};

// Opens the dialog over `parent`; its result, none when cancelled.
QCoro::Task<std::optional<CreatePollResult>> askForPoll(QWidget* parent,
                                                        std::optional<Poll> poll = std::nullopt);

} // namespace belmiq

#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class BusyRing;

// The new-username form: one field with the "@" prefix, its error under it, the tag warning,
// cancel and save. Submitting checks the username rule first; `onSubmit` gets the trimmed text.
class ChangeUsernameDialog : public QDialog {
    Q_OBJECT
public:
    ChangeUsernameDialog(const QString& current, std::function<void(QString)> onSubmit,
                         QWidget* parent = nullptr);
    void setError(const std::optional<QString>& error);
    // While set, both actions are disabled and save shows a spinner.
    void setBusy(bool busy);
    QLineEdit* field() const { return _field; }
    QString errorText() const;
    void submit();

private:
    std::function<void(QString)> _onSubmit;
    QLineEdit* _field;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _save;
    BusyRing* _spinner;
};

// Current, new and confirmation password fields, the error in red and cancel and save.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    using OnSubmit = std::function<void(QString current, QString next, QString confirmation)>;
    ChangePasswordDialog(OnSubmit onSubmit, QWidget* parent = nullptr);
    void setError(const std::optional<QString>& error);
    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    QString errorText() const;
    void submit();

private:
    OnSubmit _onSubmit;
    QLineEdit* _current;
    QLineEdit* _next;
    QLineEdit* _confirmation;
    QLabel* _error;
    QPushButton* _save;
    BusyRing* _spinner;
    bool _loading = false;
};

} // namespace belmiq

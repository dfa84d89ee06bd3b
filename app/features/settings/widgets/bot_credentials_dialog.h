#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The credentials the core server hands out once: the key (right after creation only) and the
// secret. They live only in this dialog, which closes through its button alone (no click beside
// it, no Escape) and is deleted when it closes.
class BotCredentialsDialog : public QDialog {
    Q_OBJECT
public:
    BotCredentialsDialog(std::optional<QString> key, const QString& secret, QWidget* parent = nullptr);

    // Completes once the user closed it.
    static QCoro::Task<> show(QWidget* parent, std::optional<QString> key, QString secret);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace belmiq

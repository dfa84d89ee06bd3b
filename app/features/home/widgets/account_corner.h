#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace belmiq {

// The account corner under the left panel: the user's avatar with the presence dot, name and
// status; a click asks for the status menu, the gear for the settings.
class AccountCorner : public QWidget {
    Q_OBJECT
public:
    explicit AccountCorner(QWidget* parent = nullptr);

    void setIdentity(const QString& username, const std::optional<QString>& avatarUrl, const QString& status);

signals:
    void statusRequested();
    void settingsRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect identityArea() const;

    QString _username;
    std::optional<QString> _avatarUrl;
    QString _status = QStringLiteral("online");
    QToolButton* _settings;
    bool _hovered = false;
};

} // namespace belmiq

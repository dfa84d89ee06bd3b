#pragma once

#include <QWidget>

class QLabel;

namespace belmiq {

// A progress ring with a text under it ("loading" unless told), centred; named after what it
// waits for.
class LoadingPane : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPane(const QString& objectName, QString textKey = QStringLiteral("loading"), QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* _text;
};

// The outline of a conversation, shown while the last server is being restored. Still.
class RestoringSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit RestoringSkeleton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq

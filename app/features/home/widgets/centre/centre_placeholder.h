#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace belmiq {

// Stands in the centre for a view that is not built yet; it names what will be shown.
class CentrePlaceholder : public QWidget {
    Q_OBJECT
public:
    CentrePlaceholder(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // A control shown above the title, at the top end (the voice/chat switch); the placeholder takes it.
    void setHeader(QWidget* header);
    QString title() const;

private:
    QLabel* _title;
    QHBoxLayout* _header;
};

} // namespace belmiq

#pragma once

#include <QWidget>

class QLabel;

namespace belmiq {

// Stands in the centre for a view that is not built yet; it names what will be shown.
class CentrePlaceholder : public QWidget {
    Q_OBJECT
public:
    CentrePlaceholder(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

private:
    QLabel* _title;
};

} // namespace belmiq

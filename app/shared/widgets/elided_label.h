#pragma once

#include <QLabel>
#include <QString>

namespace belmiq {

// One line of plain text cut with an ellipsis at the width it is given; the full text stays its
// tooltip and accessible name.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);

    QString fullText() const { return _full; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString _full;
};

} // namespace belmiq

#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace belmiq {

// Plain text of a preview card cut to at most `lines` lines (one line ends in an ellipsis).
class PreviewText : public QLabel {
    Q_OBJECT
public:
    PreviewText(QString text, int size, QFont::Weight weight, QColor color, int lines, QWidget* parent = nullptr);

    const QString& fullText() const { return _full; }
    bool hasHeightForWidth() const override { return _lines > 1; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _full;
    int _lines;
};

// The address of a link as a card shows it: the host and the path, a path of more than 30
// characters cut to 30 and "..."; a link that does not parse, itself cut to 40 and "...".
QString previewDisplayUrl(const QString& link);

} // namespace belmiq

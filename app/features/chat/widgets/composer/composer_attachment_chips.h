#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace belmiq {

struct PendingAttachment;

// The host's pending attachments above the composer field: a 60 px preview per attachment
// (a picture, or a glyph for video, audio and documents), its name under it, a veil with a
// spinner while it uploads, and a round remove button on its corner. Wraps into rows.
class ComposerAttachmentChips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreview = 60;
    static constexpr int kGap = 8;
    static constexpr int kRemove = 18;

    explicit ComposerAttachmentChips(QWidget* parent = nullptr);

    void setAttachments(const QList<PendingAttachment>& attachments);
    int count() const { return int(_chips.size()); }
    // Where the remove button of chip `index` is, in this widget's coordinates.
    QRect removeButtonRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void removeRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Chip {
        QString label;
        QString imageUrl; // a GIF attached by its address
        QByteArray bytes; // a picture staged from the disk or the clipboard
        QString glyph;    // video, audio and documents
        bool uploading = false;
    };
    QRect previewRect(int index, int width) const;
    std::optional<int> removeAt(QPoint point) const;

    QList<Chip> _chips;
    int _hoveredRemove = -1;
    double _spin = 0;
    int _spinTimer = 0;
};

} // namespace belmiq

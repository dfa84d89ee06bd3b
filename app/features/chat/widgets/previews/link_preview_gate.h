#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace belmiq {

class LinkPreviewView;

// Stands before a message's link preview. A preview fetch tells the site (and the server that
// unfurls it) which link was shared, so in an end-to-end encrypted conversation nothing is made,
// and nothing fetched, until the user opens that message's previews: a bordered notice
// ("e2ee_preview_hidden") with a "e2ee_preview_show" button ("link_preview_show"). The choice
// holds for the message id in every view until encryption locks, which closes the open ones
// again. Outside encrypted conversations the preview shows at once. Named "link_preview_gate".
class LinkPreviewGate : public QWidget {
    Q_OBJECT
public:
    using PreviewFactory = std::function<LinkPreviewView*(QWidget* parent)>;

    LinkPreviewGate(QString messageId, bool encrypted, PreviewFactory makePreview, QWidget* parent = nullptr);

    bool isOpen() const;
    // The preview, once made.
    LinkPreviewView* preview() const { return _preview; }
    // What the show button does.
    void open();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The user opened the previews (the host lays out again).
    void opened();
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    QString _messageId;
    bool _encrypted;
    PreviewFactory _makePreview;
    QPointer<LinkPreviewView> _preview;
    QWidget* _notice = nullptr;
};

} // namespace belmiq

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace belmiq {

class BusyRing;
class RemotePicture;

// A server's banner: its picture, cropped to fill, or a gradient while it has none; a ring
// turns in the middle while `busy`.
class ServerBannerView : public QWidget {
    Q_OBJECT
public:
    ServerBannerView(int height, int cornerRadius, QColor from, QColor to, QWidget* parent = nullptr);
    void setBanner(const std::optional<QString>& url);
    void setBusy(bool busy);
    bool showsPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int _radius;
    QColor _from;
    QColor _to;
    QString _url;
    QPointer<RemotePicture> _picture;
    BusyRing* _busy;
};

// A server's round icon inside a ring of the dialog's background: its picture, else the first
// letter of its name ("S" for none), white on the primary colour; a ring turns while `busy`.
class ServerIconView : public QAbstractButton {
    Q_OBJECT
public:
    ServerIconView(int radius, int ring, int letterSize, QWidget* parent = nullptr);
    void setIcon(const QString& name, const std::optional<QString>& url);
    void setBusy(bool busy);
    QString letter() const { return _letter; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _radius;
    int _ring;
    int _letterSize;
    QString _letter;
    QString _url;
    QPointer<RemotePicture> _picture;
    BusyRing* _busy;
};

// A banner across the top with the round icon hanging below its bottom edge, `iconInset` from
// the start edge: the two widgets may be the views above or drop zones around them.
class ServerIdentityHeader : public QWidget {
    Q_OBJECT
public:
    ServerIdentityHeader(QWidget* banner, QWidget* icon, int bannerHeight, int iconHang, int iconInset,
                         QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _banner;
    QWidget* _icon;
    int _bannerHeight;
    int _iconHang;
    int _iconInset;
};

// The letter a server without an icon shows.
QString serverInitial(const QString& name);

} // namespace belmiq

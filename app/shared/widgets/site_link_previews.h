#pragma once

#include "shared/widgets/link_preview_view.h"

#include <optional>

namespace belmiq {

class LinkPreviewService;

// The previews under a message's first link, one per kind of site. Each fetches once when made
// (the generic one again when its link changes) through the link-preview service, whose cache
// shares one request per link among them, and shows nothing, a plain card or the full card by
// what came back. Their cards are named "<site>_preview".

// The watch page a video preview opens: the shorts page for a short, else the watch page with
// "&t=<s>s" from a start time of 1 s or more. The host is the "YOUTUBE_WATCH_URL" setting.
QString youTubeWatchUrl(const QString& videoId, bool isShort, std::optional<qint64> startSeconds);
// The thumbnail's address on the "YOUTUBE_IMAGE_URL" host.
QString youTubeThumbnailUrl(const QString& videoId);
// Exactly 11 letters, digits, "_" or "-".
bool isValidYouTubeId(const QString& videoId);

class YouTubePreviewWidget : public LinkPreviewView {
    Q_OBJECT
public:
    YouTubePreviewWidget(QString videoId, bool isShort, std::optional<qint64> startSeconds,
                         LinkPreviewService& service, QWidget* parent = nullptr);

private:
    QWidget* buildCard() override;

    QString _videoId;
    bool _short;
    std::optional<qint64> _start;
};

class TwitterPreviewWidget : public LinkPreviewView {
    Q_OBJECT
public:
    TwitterPreviewWidget(QString url, LinkPreviewService& service, QWidget* parent = nullptr);
    bool failed() const { return _failed; }

private:
    QWidget* buildCard() override;
    void took(const std::optional<Json>& answer) override { _failed = !answer; }

    QString _url;
    bool _failed = false;
};

// A photo or social site's post: the full card when the site named an author or a title, else a
// plain card with the link.
class RichPostPreview : public LinkPreviewView {
    Q_OBJECT
public:
    bool isRich() const { return _rich; }

protected:
    RichPostPreview(QString url, QWidget* parent) : LinkPreviewView(parent), _url(std::move(url)) {}
    void took(const std::optional<Json>& answer) override;

    QString _url;
    bool _rich = false;
};

class InstagramPreviewWidget : public RichPostPreview {
    Q_OBJECT
public:
    InstagramPreviewWidget(QString url, LinkPreviewService& service, QWidget* parent = nullptr);

private:
    QWidget* buildCard() override;
};

class FacebookPreviewWidget : public RichPostPreview {
    Q_OBJECT
public:
    FacebookPreviewWidget(QString url, LinkPreviewService& service, QWidget* parent = nullptr);

private:
    QWidget* buildCard() override;
};

// Any other page, described by the server's unfurl service (the core server's when `useCore`).
class GenericLinkPreviewWidget : public LinkPreviewView {
    Q_OBJECT
public:
    GenericLinkPreviewWidget(QString url, bool useCore, LinkPreviewService& service, QWidget* parent = nullptr);

    // A new link drops the answer and fetches again.
    void setUrl(const QString& url);
    const QString& url() const { return _url; }
    // The answer's site name, else the link's host without "www.".
    QString siteName() const;

private:
    QWidget* buildCard() override;
    void fetch();

    QString _url;
    bool _useCore;
    LinkPreviewService& _service;
};

// The preview for the first link of a message: the video, short-post, photo or social site's
// card when the link is one of theirs, else the generic card.
LinkPreviewView* makeSiteLinkPreview(const QString& url, bool useCore, LinkPreviewService& service,
                                     QWidget* parent = nullptr);
// The widest its card gets: 300 for a site card (220 for a short video), 400 for the generic one.
int siteLinkPreviewMaxWidth(const QString& url);
// The width of a video, short-post, photo or social site's card; none for any other link.
std::optional<int> siteCardWidth(const QString& url);

} // namespace belmiq

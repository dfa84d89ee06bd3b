#pragma once

#include "core/services/giphy_service.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace belmiq {

class BusyRing;
class GifGrid;

// Where the picker's GIFs come from: the core server's proxy, unless a test says otherwise.
struct GifSource {
    std::function<QCoro::Task<GifResults>()> trending = &GiphyService::getTrendingGifs;
    std::function<QCoro::Task<GifResults>(QString)> search = &GiphyService::searchGifs;
};

// The GIF picker: the trending GIFs first, a search 400 ms after the typing stops (blank: the
// trending ones again at once), a grid of two columns, and the provider named at the foot. A
// click on a GIF closes it with that GIF's URL. Only the answer to the newest request is
// shown: one that comes back after a later request was made is dropped.
class GifPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kSearchDelayMs = 400;

    explicit GifPickerDialog(QWidget* parent = nullptr, GifSource source = {});
    ~GifPickerDialog() override;

    // Opens it over `parent`'s window, most of its height, and hands a chosen URL to `onChosen`.
    static GifPickerDialog* pick(QWidget* parent, std::function<void(const QString& url)> onChosen);

    const QString& chosenUrl() const { return _chosen; }
    bool isLoading() const { return _loading; }
    const QList<Gif>& gifs() const { return _gifs; }
    QLineEdit* searchField() const { return _search; }
    GifGrid* grid() const { return _grid; }
    QString footerText() const;

private:
    void onTextChanged();
    void startLoad(bool trending, const QString& query);
    QCoro::Task<> load(bool trending, QString query, quint64 generation);
    void refresh();

    GifSource _source;
    QLineEdit* _search;
    BusyRing* _spinner;
    QScrollArea* _scroll;
    GifGrid* _grid;
    QLabel* _footer;
    QList<Gif> _gifs;
    QString _provider;
    QString _chosen;
    bool _loading = true;
    quint64 _generation = 0;
    int _debounce = 0;
};

// The picker's grid: square cells two to a row, each a GIF's preview, loaded as it scrolls
// into view, a wheel while it loads and a broken picture when it cannot.
class GifGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 2;
    static constexpr int kGap = 8;

    explicit GifGrid(QWidget* parent = nullptr);
    void setGifs(QList<Gif> gifs);
    QRect cellRect(int index) const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellSide(int width) const;

    QList<Gif> _gifs;
};

} // namespace belmiq

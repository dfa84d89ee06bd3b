/*
 * Shows a searchable sheet of GIF previews and keeps the URL of the one clicked. A text change
 * leads, at once or through a timer, to startLoad, which raises the generation number and spawns
 * the coroutine load; its answer fills _gifs and _provider, and refresh passes both on to the grid
 * and the footer. The grid lays out and paints its own copy of the list and reports a click as an
 * index, which the dialog turns back into a URL. Pictures come from the shared ImageStore, whose
 * signals repaint the grid.
 */
#include "features/chat/widgets/composer/gif_picker_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr double kGifSheetShare = 0.6;
constexpr int kGifSheetWidth = 520;

ImageRequest gifPreviewRequest(const Gif& gif) {
    ImageRequest request;
    request.url = gif.previewUrl;
    request.decodeBound = QSize(400, 400);
    request.animate = true;
    return request;
}

// A picture frame torn across: the preview could not be had.
void paintBrokenPicture(QPainter& painter, const QRectF& box, const QColor& colour) {
    // Each point is a share of the box's width, so the box has to be square. The upper path ends
    // where it began, the lower one stays open along its top, and the band between them is the
    // tear.
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal s = box.width();
    QPainterPath frame;
    frame.moveTo(box.left() + s * 0.1, box.top() + s * 0.55);
    frame.lineTo(box.left() + s * 0.1, box.top() + s * 0.15);
    frame.lineTo(box.right() - s * 0.1, box.top() + s * 0.15);
    frame.lineTo(box.right() - s * 0.1, box.top() + s * 0.45);
    frame.lineTo(box.left() + s * 0.7, box.top() + s * 0.6);
    frame.lineTo(box.left() + s * 0.5, box.top() + s * 0.45);
    frame.lineTo(box.left() + s * 0.3, box.top() + s * 0.62);
    frame.lineTo(box.left() + s * 0.1, box.top() + s * 0.55);
    frame.moveTo(box.left() + s * 0.1, box.top() + s * 0.72);
    frame.lineTo(box.left() + s * 0.1, box.bottom() - s * 0.15);
    frame.lineTo(box.right() - s * 0.1, box.bottom() - s * 0.15);
    frame.lineTo(box.right() - s * 0.1, box.top() + s * 0.62);
    painter.drawPath(frame);
}

} // namespace

GifPickerDialog::GifPickerDialog(QWidget* parent, GifSource source)
    : QDialog(parent)
    , _source(std::move(source))
    , _search(new QLineEdit(this))
    , _spinner(new BusyRing(30, 3, this))
    , _grid(new GifGrid)
    , _footer(new QLabel(this)) {
    setObjectName(QStringLiteral("gif_picker"));
    setWindowTitle(QStringLiteral("GIF"));
    _search->setObjectName(QStringLiteral("gif_picker_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("search_gifs")));
    _search->addAction(chatIcon(ChatIcon::search, AppColors::textSecondary(), 16),
                       QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    _spinner->setObjectName(QStringLiteral("gif_picker_loading"));
    _scroll = plainScrollArea(_grid);
    _scroll->setObjectName(QStringLiteral("gif_picker_results"));
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _footer->setObjectName(QStringLiteral("gif_picker_footer"));
    _footer->setFont(appFont(11));
    _footer->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("gif_picker_handle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(AppColors::textTertiary().name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 12);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);
    // Spinner and results have the same stretch and take turns: refresh shows one and hides the
    // other, so the visible one gets the free height.
    column->addWidget(_spinner, 1, Qt::AlignCenter);
    column->addWidget(_scroll, 1);
    auto* footerRow = new QVBoxLayout;
    footerRow->setContentsMargins(8, 8, 8, 8);
    footerRow->addWidget(_footer);
    column->addLayout(footerRow);

    connect(_search, &QLineEdit::textChanged, this, &GifPickerDialog::onTextChanged);
    connect(_grid, &GifGrid::chosen, this, [this](int index) {
        if (index < 0 || index >= _gifs.size())
            return;
        _chosen = _gifs[index].url;
        accept();
    });
    // Comes last because refresh, which startLoad calls, touches the spinner, the scroll area, the
    // grid and the footer.
    startLoad(true, QString());
}

GifPickerDialog::~GifPickerDialog() {
    if (_debounce)
        Clock::instance().cancel(_debounce);
}

GifPickerDialog* GifPickerDialog::pick(QWidget* parent, std::function<void(const QString& url)> onChosen) {
    QWidget* window = parent->window();
    auto* dialog = new GifPickerDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QRect area = window->geometry();
    // In a window of 1000 by 800 the sheet is 520 by 480; in one 400 wide it takes the full 400.
    const QSize size(std::min(kGifSheetWidth, area.width()), int(area.height() * kGifSheetShare));
    dialog->resize(size);
    // With parent as the context, Qt drops this connection when parent is destroyed, so onChosen
    // is not called for a widget that is gone.
    connect(dialog, &QDialog::accepted, parent, [dialog, onChosen = std::move(onChosen)] {
        if (!dialog->chosenUrl().isEmpty())
            onChosen(dialog->chosenUrl());
    });
    placeOverWindow(*dialog);
    dialog->open();
    dialog->_search->setFocus();
    return dialog;
}

QString GifPickerDialog::footerText() const {
    return _provider.isEmpty() ? QString() : QStringLiteral("Powered by ") + _provider.toUpper();
}

// An edit first cancels the waiting search, so fast typing ends in one request: with edits at 0,
// 200 and 300 ms the search starts at 700 ms.
void GifPickerDialog::onTextChanged() {
    if (_debounce) {
        Clock::instance().cancel(_debounce);
        _debounce = 0;
    }
    const QString query = _search->text().trimmed();
    if (query.isEmpty()) {
        startLoad(true, QString());
        return;
    }
    _debounce = Clock::instance().singleShot(kSearchDelayMs, this, [this, query] {
        _debounce = 0;
        startLoad(false, query);
    });
}

// The new generation number makes an older load still in flight drop its answer. The spinner is
// shown before the task is spawned, so an answer that is there at once still ends with the results
// visible.
void GifPickerDialog::startLoad(bool trending, const QString& query) {
    _loading = true;
    refresh();
    spawn(load(trending, query, ++_generation), this, QStringLiteral("GIF picker"));
}

QCoro::Task<> GifPickerDialog::load(bool trending, QString query, quint64 generation) {
    // The query is taken by value because the coroutine can outlive the call that started it.
    // After the wait self has to be tested before _generation, which is a member of the dialog
    // that may be gone.
    QPointer<GifPickerDialog> self(this);
    QCoro::Task<GifResults> asking = trending ? _source.trending() : _source.search(query);
    const GifResults results = co_await std::move(asking);
    // A later request is under way or answered: this answer is for a query no longer shown.
    if (!self || generation != _generation)
        co_return;
    _gifs = results.gifs;
    _provider = results.provider;
    _loading = false;
    refresh();
}

// The grid is refilled and scrolled back to the top when a load has ended; while one runs it keeps
// its former cells, hidden.
void GifPickerDialog::refresh() {
    _spinner->setVisible(_loading);
    _scroll->setVisible(!_loading);
    if (!_loading) {
        _grid->setGifs(_gifs);
        _scroll->verticalScrollBar()->setValue(0);
    }
    _footer->setText(footerText());
}

GifGrid::GifGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("gif_picker_grid"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, qOverload<>(&QWidget::update));
    connect(&ImageStore::instance(), &ImageStore::framesAdvanced, this, qOverload<>(&QWidget::update));
}

void GifGrid::setGifs(QList<Gif> gifs) {
    _gifs = std::move(gifs);
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    update();
}

// Taken off are the two outer gaps and the one between the columns: 520 wide gives (520 - 16 - 8)
// / 2 = 248. The floor of 1 keeps the side positive in a width too small for the gaps.
int GifGrid::cellSide(int width) const {
    return std::max(1, (width - 2 * kGap - (kColumns - 1) * kGap) / kColumns);
}

// Rounds the rows up: 3 GIFs make (3 + 1) / 2 = 2 rows, at 520 wide 8 + 2 * 256 = 520 high.
int GifGrid::heightForWidth(int width) const {
    const int rows = int((_gifs.size() + kColumns - 1) / kColumns);
    return rows == 0 ? 0 : kGap + rows * (cellSide(width) + kGap);
}

// Fills row by row: index 3 is column 1 of row 1, so with a side of 248 it starts at 264, 264.
// Painting and clicking share this rectangle and so agree.
QRect GifGrid::cellRect(int index) const {
    const int side = cellSide(width());
    return {kGap + (index % kColumns) * (side + kGap), kGap + (index / kColumns) * (side + kGap), side, side};
}

void GifGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width changes the cell side and with it the height needed: 320 wide gives a side of
    // 148, and 2 rows then take 320.
    setMinimumHeight(heightForWidth(width()));
}

void GifGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < _gifs.size(); ++i)
        if (cellRect(i).contains(event->position().toPoint())) {
            emit chosen(i);
            return;
        }
}

void GifGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < _gifs.size(); ++i) {
        const QRect cell = cellRect(i);
        if (!cell.intersects(event->rect()))
            continue; // only the cells in view ask for their pictures
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(cell), 8, 8);
        painter.save();
        painter.setClipPath(rounded);
        painter.fillRect(cell, AppColors::slab());
        const ImageRequest request = gifPreviewRequest(_gifs[i]);
        if (const std::optional<QImage> image = ImageStore::instance().image(request)) {
            // Cover: the picture fills the square, cut to its centre.
            const QSizeF scaled =
                QSizeF(image->size()).scaled(QSizeF(cell.size()), Qt::KeepAspectRatioByExpanding);
            // A 400 by 200 preview in a square of 248 scales to 496 by 248 and loses 124 on each
            // side to the clip. The + 1 makes up for QRect::center() rounding down: a cell from 8
            // with side 248 has its middle at 132, but center() gives 131.
            painter.drawImage(QRectF(cell.center().x() + 1 - scaled.width() / 2,
                                     cell.center().y() + 1 - scaled.height() / 2, scaled.width(),
                                     scaled.height()),
                              *image);
        } else if (ImageStore::instance().state(request) == ImageState::failed) {
            paintBrokenPicture(painter, QRectF(cell.center().x() - 14, cell.center().y() - 14, 28, 28),
                               AppColors::textSecondary());
        } else {
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
            // starts at the top and runs three quarters round, leaving the upper right open.
            painter.setPen(QPen(AppColors::textSecondary(), 2));
            painter.drawArc(QRectF(cell.center().x() - 10, cell.center().y() - 10, 20, 20), 90 * 16,
                            270 * 16);
        }
        painter.restore();
    }
}

} // namespace belmiq

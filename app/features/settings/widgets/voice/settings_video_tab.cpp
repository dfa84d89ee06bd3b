/*
 * Runs the camera page of the settings: the choice of camera, a preview of it and the starting
 * options for screen sharing. The page is built first and filled by load() once the stored values
 * and the device list have arrived; after that, changes to the camera or the preview end in
 * refresh(), which brings the widgets in line with the members. The preview shows either the
 * stream a call is already sending or a capture of the tab's own, and _previewIsLive tells them
 * apart: only an own capture may be released or moved to another camera. Since the tab can vanish
 * during a wait, coroutines hold a QPointer to it and check that before touching members.
 */
#include "features/settings/widgets/voice/settings_video_tab.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/camera_switch.h"
#include "core/services/settings_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "features/settings/widgets/voice/settings_voice_tab.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/rtc_video_view.h"
#include "rtcweave/web_rtc.h"
#include "shared/widgets/media_glyphs.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kPickerWidth = 400;
constexpr QSize kPreviewSize(400, 225);
constexpr int kPlaceholderHeight = 180;
const QString kVideoInput = QStringLiteral("videoinput");

// The parameters are taken by value, so they live in the coroutine through the wait. The box may
// be destroyed meanwhile, which starts disposing of the renderer, hence the second look at it
// before the stream is set.
QCoro::Task<> showPreviewStream(QPointer<rtcweave::RTCVideoRenderer> renderer,
                                std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    co_await renderer->initialize();
    if (renderer && !renderer->disposed())
        renderer->setSrcObject(std::move(stream));
}

// Deletes the renderer only after its disposal has finished; until then nothing else owns it, as
// the box has given it up.
QCoro::Task<> releasePreviewRenderer(rtcweave::RTCVideoRenderer* renderer) {
    co_await renderer->dispose();
    renderer->deleteLater();
}

// The crossed-out camera and "voice_camera_preview" on the input fill, while no preview runs.
class PreviewPlaceholder : public QWidget {
public:
    PreviewPlaceholder() {
        setObjectName(QStringLiteral("voice_camera_placeholder"));
        setFixedSize(kPreviewSize.width(), kPlaceholderHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::inputFill());
        painter.drawRoundedRect(rect(), 12, 12);
        const QColor ink = AppColors::textSecondary();
        // The 40 high glyph, a gap of 8 and the 20 high text make 68, and starting 34 above the
        // middle centres them as a group.
        paintMediaGlyph(painter, MediaGlyph::videoOff, QRectF(width() / 2.0 - 20, height() / 2.0 - 34, 40, 40), ink);
        painter.setFont(appFont(13));
        painter.setPen(ink);
        painter.drawText(QRectF(0, height() / 2.0 + 14, width(), 20), Qt::AlignCenter,
                         l10n::tr(QStringLiteral("voice_camera_preview")));
    }
};

QString buttonStyle(const QColor& fill) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 6px 14px; }")
        .arg(fill.name(QColor::HexArgb));
}

} // namespace

CameraPreviewBox::CameraPreviewBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voice_camera_preview_video"));
    setFixedSize(kPreviewSize);
    // Black behind the picture, with its corners rounded.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(kPreviewSize)), 12, 12);
    // The mask cuts the widget itself, because the picture is drawn by a child view that rounded
    // painting in this box would not clip.
    setMask(QRegion(corners.toFillPolygon().toPolygon()));
}

CameraPreviewBox::~CameraPreviewBox() {
    if (!_renderer)
        return;
    // The engine's texture outlives the box until the engine has let it go.
    rtcweave::RTCVideoRenderer* renderer = _renderer;
    // Taken out of the box first, otherwise the box would delete it with its other children while
    // the disposal is still running.
    renderer->setParent(nullptr);
    spawn(releasePreviewRenderer(renderer), renderer, QStringLiteral("releasing the camera preview"));
}

// The renderer and the view are made for the first stream and reused for later ones. No layout
// holds the view, so its geometry is set here and again in resizeEvent.
void CameraPreviewBox::showStream(std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    if (!_renderer) {
        _renderer = new rtcweave::RTCVideoRenderer(this);
        _view = new rtcweave::RTCVideoView(_renderer, this);
        _view->setObjectFit(rtcweave::VideoObjectFit::cover);
        _view->setMirror(true);
        _view->setGeometry(rect());
    }
    spawn(showPreviewStream(_renderer, std::move(stream)), _renderer, QStringLiteral("showing the camera preview"));
}

bool CameraPreviewBox::showsVideo() const {
    // A renderer alone doesn't mean there is a picture: it must be rendering and know a width
    // above zero.
    return _renderer && _renderer->value().renderVideo && _renderer->value().width > 0;
}

void CameraPreviewBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_view)
        _view->setGeometry(rect());
}

SettingsVideoTab::SettingsVideoTab(SettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen)
    , _callbacks(screen.args().voice) {
    setObjectName(QStringLiteral("settings_page_video"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Has to come before load(): a coroutine runs at once up to its first real wait, and load()
    // uses the picker and the share section made here.
    build();
    spawn(load(), this, QStringLiteral("loading the camera settings"));
}

// Leaving the tab or closing the dialog ends the tab's own capture; a live camera stays.
SettingsVideoTab::~SettingsVideoTab() {
    // Exchanging empties the member before the release starts. For a live stream only this tab's
    // reference goes away.
    if (_previewStream && !_previewIsLive)
        releasePreview(std::exchange(_previewStream, nullptr));
}

QCoro::Task<> SettingsVideoTab::load() {
    QPointer<SettingsVideoTab> self(this);
    const QString stored = (co_await SettingsService::getVoiceCameraDeviceId()).value_or(QString());
    const ScreenShareOptions shareOptions = co_await SettingsService::getScreenShareOptions();
    QList<rtcweave::MediaDeviceInfo> devices;
    try {
        devices = co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
    } catch (const std::exception& error) {
        // Not fatal: the list stays empty and the page still leaves its loading state, with the
        // stored options shown.
        debugPrint(QStringLiteral("[Settings] could not list the cameras: ") + errorText(error));
    }
    // One check after the last wait is enough, since up to here only locals were written.
    if (!self)
        co_return;
    _cameraDeviceId = stored;
    _shareOptions = shareOptions;
    showShareOptions();
    // The cameras are kept apart from the picker's choices because moveOwnPreview needs the device
    // details to tell which way a camera faces.
    for (const rtcweave::MediaDeviceInfo& device : devices)
        if (device.kind.value_or(QString()) == kVideoInput)
            _cameras.append(device);
    _cameraChoices = voiceDeviceChoices(devices, kVideoInput, l10n::tr(QStringLiteral("voice_default_device")));
    _loading = false;
    refresh();
}

void SettingsVideoTab::build() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);

    column->addWidget(voiceFieldTitle(QStringLiteral("voice_camera_device")));
    column->addWidget(settingsGap(8));
    _picker = new QComboBox;
    _picker->setObjectName(QStringLiteral("voice_camera_device"));
    _picker->setMaximumWidth(kPickerWidth);
    _picker->setEnabled(false);
    // activated fires only for a choice made by the user, so refilling the picker in refresh()
    // doesn't come back here and save the device again.
    connect(_picker, &QComboBox::activated, this, [this](int index) {
        spawn(applyCameraDevice(_picker->itemData(index).toString()), this, QStringLiteral("choosing a camera"));
    });
    column->addWidget(_picker);
    column->addWidget(settingsGap(24));

    auto* previewRow = new QHBoxLayout;
    auto* previewLabel = voiceFieldTitle(QStringLiteral("voice_camera_preview"));
    _previewButton = new QPushButton;
    _previewButton->setObjectName(QStringLiteral("voice_camera_test"));
    _previewButton->setCursor(Qt::PointingHandCursor);
    connect(_previewButton, &QPushButton::clicked, this, [this] {
        if (_previewOn)
            stopCameraPreview();
        else
            spawn(startCameraPreview(), this, QStringLiteral("starting the camera preview"));
    });
    previewRow->addWidget(previewLabel);
    previewRow->addStretch(1);
    previewRow->addWidget(_previewButton);
    auto* previewHeader = new QWidget;
    previewHeader->setMaximumWidth(kPreviewSize.width());
    previewHeader->setLayout(previewRow);
    previewRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(previewHeader);
    column->addWidget(settingsGap(12));

    _previewArea = new QStackedWidget;
    _previewArea->setObjectName(QStringLiteral("voice_camera_preview_area"));
    _previewArea->setMaximumSize(kPreviewSize);
    // The order matters: refresh() selects the placeholder as page 0 and the video box as page 1.
    _previewArea->addWidget(new PreviewPlaceholder);
    _previewBox = new CameraPreviewBox;
    _previewArea->addWidget(_previewBox);
    column->addWidget(_previewArea, 0, Qt::AlignLeft);

    // The starting values of the next screen share; a running share keeps its own.
    column->addWidget(settingsGap(28));
    column->addWidget(settingsDivider(1));
    column->addWidget(settingsGap(20));
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("screen_share_section_title"))));
    column->addWidget(settingsGap(12));
    _shareSection = new QWidget;
    _shareSection->setObjectName(QStringLiteral("settings_screen_share_section"));
    _shareSection->setMaximumWidth(kPickerWidth);
    auto* shareColumn = new QVBoxLayout(_shareSection);
    shareColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_shareSection);
    column->addStretch(1);
    layout()->addWidget(plainScrollArea(content));
    refresh();
}

void SettingsVideoTab::refresh() {
    _picker->setEnabled(!_loading);
    if (!_loading)
        fillDevicePicker(_picker, _cameraChoices, _cameraDeviceId);
    _previewButton->setText(_previewOn ? l10n::tr(QStringLiteral("voice_stop_test")) : QStringLiteral("Test"));
    _previewButton->setStyleSheet(buttonStyle(_previewOn ? AppColors::dangerFill().darker(140) : AppColors::primary()));
    // Both are required, so the box never comes up without a stream. The height follows the page:
    // 225 for the video, 180 for the placeholder.
    const bool showing = _previewOn && _previewStream;
    _previewArea->setCurrentIndex(showing ? 1 : 0);
    _previewArea->setFixedHeight(showing ? kPreviewSize.height() : kPlaceholderHeight);
}

// The panel shows the options it is built with, so each change builds it again.
void SettingsVideoTab::showShareOptions() {
    if (!_callbacks.screenShareOptionsPanel)
        return;
    // The change usually comes from a callback of this very panel, so it must not be deleted while
    // that call is still running. It is hidden at once, so the old and the new panel don't show
    // together until the deletion happens.
    if (_sharePanel) {
        _sharePanel->hide();
        _sharePanel->deleteLater();
    }
    _sharePanel = _callbacks.screenShareOptionsPanel(
        _shareOptions, [self = QPointer(this)](const ScreenShareOptions& options) {
            if (self)
                self->changeShareOptions(options);
        });
    _shareSection->layout()->addWidget(_sharePanel);
}

void SettingsVideoTab::changeShareOptions(const ScreenShareOptions& options) {
    // Stored first, because showShareOptions() builds the new panel from this member.
    _shareOptions = options;
    spawn<bool>(SettingsService::setScreenShareOptions(options), this,
                QStringLiteral("saving the share options"), [](bool) {});
    showShareOptions();
}

void SettingsVideoTab::failed(const char* what, const QString& error) {
    debugPrint(QString::fromLatin1(what) + error);
    // A failure can arrive after the user has gone to another page; then it is only logged.
    if (isVisible())
        _screen.showStatus(l10n::tr(QStringLiteral("action_failed")), true);
}

// Shows the choice at once and saves it afterwards. The id is taken by value, as it has to outlast
// the waits. The callback runs only after the save, and an own preview is moved last.
QCoro::Task<> SettingsVideoTab::applyCameraDevice(QString deviceId) {
    QPointer<SettingsVideoTab> self(this);
    _cameraDeviceId = deviceId;
    refresh();
    co_await SettingsService::setVoiceCameraDeviceId(deviceId);
    if (!self)
        co_return;
    if (_callbacks.onCameraDeviceChanged)
        _callbacks.onCameraDeviceChanged(deviceId);
    if (_previewOn && _previewStream && !_previewIsLive)
        co_await moveOwnPreview(deviceId);
}

// The default camera is the one facing the way the preview faced.
QCoro::Task<> SettingsVideoTab::moveOwnPreview(QString deviceId) {
    QPointer<SettingsVideoTab> self(this);
    // Holding the track here keeps it alive through the wait, even if the preview is stopped
    // meanwhile. A stream without video gives a null track and nothing to move.
    const rtcweave::TrackPtr track = _previewStream->videoTracks.value(0);
    if (!track)
        co_return;
    std::optional<QString> failure;
    try {
        // The track is retargeted in place, so the stream and the box showing it stay the same and
        // no refresh is needed.
        co_await retargetCamera(track, deviceId, currentCameraPosition(track->settings, _cameras));
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (self && failure)
        failed("Camera preview switch error: ", *failure);
}

QCoro::Task<> SettingsVideoTab::startCameraPreview() {
    // The second flag covers the time the camera takes to open, when _previewOn is still false and
    // another click would ask for a second capture.
    if (_previewOn || _previewStarting)
        co_return;
    QPointer<SettingsVideoTab> self(this);
    // The camera the voice room sends is shown as it is: never a second capture of it.
    if (const std::shared_ptr<rtcweave::MediaStreamNative> live =
            _callbacks.liveCameraStream ? _callbacks.liveCameraStream() : nullptr) {
        _previewStream = live;
        // Keeps stopCameraPreview() and the destructor from ending the camera of the running call.
        _previewIsLive = true;
        _previewOn = true;
        _previewBox->showStream(live);
        refresh();
        co_return;
    }
    _previewStarting = true;
    // Kept as text so that the check on self comes before failed(), which uses the tab.
    std::optional<QString> failure;
    rtcweave::StreamPtr stream;
    try {
        const QVariantMap constraints{
            {QStringLiteral("audio"), false},
            {QStringLiteral("video"), cameraCaptureConstraints(_cameraDeviceId, CameraPosition::front)}};
        stream = co_await rtcweave::MediaDeviceNative::instance().getUserMedia(constraints);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) {
        // The camera opened for a tab that is gone. Nobody else would close it, and releasePreview
        // can still be called since it touches no member.
        if (stream)
            releasePreview(stream);
        co_return;
    }
    // Cleared before the failure is handled, so that the user can try again after an error.
    _previewStarting = false;
    if (failure) {
        failed("Camera preview error: ", *failure);
        co_return;
    }
    if (_previewOn) {
        // Another preview came on meanwhile.
        releasePreview(stream);
        co_return;
    }
    _previewStream = stream;
    _previewIsLive = false;
    _previewOn = true;
    // Comes before refresh(): the view made for the first stream then appears along with the box
    // when the stack turns to it, whereas a child added to a visible widget stays hidden until it
    // is shown itself.
    _previewBox->showStream(stream);
    refresh();
    // Runs beside the preview, which doesn't wait for the effect. A live stream returned earlier
    // and is left as the call has it.
    if (const rtcweave::TrackPtr track = stream->videoTracks.value(0))
        spawn<bool>(applySavedBackgroundEffect(track), this, QStringLiteral("applying the background effect"),
                    [](bool) {});
}

void SettingsVideoTab::stopCameraPreview() {
    // The members are emptied before anything else, so the destructor can't release the same
    // stream a second time.
    const std::shared_ptr<rtcweave::MediaStreamNative> stream = std::exchange(_previewStream, nullptr);
    const bool live = std::exchange(_previewIsLive, false);
    // The engine takes calls in order, so a restart after this finds the camera free.
    if (stream && !live)
        releasePreview(stream);
    _previewOn = false;
    refresh();
}

// Outlives the tab: the release goes on after the tab is gone.
void SettingsVideoTab::releasePreview(std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    // The context is the device singleton instead of the tab, because the destructor and a start
    // that finishes late both call this when the tab is going or gone.
    spawn(releaseCapture(std::move(stream)), &rtcweave::MediaDeviceNative::instance(),
          QStringLiteral("releasing the camera preview"));
}


} // namespace belmiq

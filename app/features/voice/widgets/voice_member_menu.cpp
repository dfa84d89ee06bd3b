#include "features/voice/widgets/voice_member_menu.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "shared/widgets/confirm_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr QRgb kMemberMenuBlue = 0xFF2196F3;
constexpr QRgb kMemberMenuOrange = 0xFFFF9800;
constexpr QRgb kMemberMenuGreen = 0xFF4CAF50;
constexpr QRgb kMemberMenuRed = 0xFFF44336;

QPushButton* moderationButton(const QString& key, const QString& labelKey, QRgb colour) {
    auto* button = new QPushButton(l10n::tr(labelKey));
    button->setObjectName(key);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; padding: 8px 4px; border: none; }"
                       "QPushButton:hover { background: %2; }")
            .arg(QColor(colour).name(), AppColors::hover().name(QColor::HexArgb)));
    return button;
}

QFrame* menuDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::divider().name()));
    return line;
}

} // namespace

VoiceMemberMenu::VoiceMemberMenu(VoiceMemberMenuInputs inputs, QWidget* parent)
    : QDialog(parent)
    , _in(std::move(inputs))
    , _volume(std::clamp(_in.memberVolume, 0.0, 2.0)) {
    setObjectName(QStringLiteral("voice_member_menu"));
    setWindowTitle(_in.memberName);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(_in.memberName);
    title->setObjectName(QStringLiteral("voice_member_menu_title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    layout->addWidget(title);

    if (_in.onWatch) {
        auto* watch = moderationButton(QStringLiteral("voice_member_watch"), QStringLiteral("watch_stream"),
                                       kMemberMenuBlue);
        connect(watch, &QPushButton::clicked, this, [this] {
            const std::function<void()> watchIt = _in.onWatch;
            close();
            watchIt();
        });
        layout->addWidget(watch);
        layout->addWidget(menuDivider());
    }
    if (_in.onVolumeChanged) {
        auto* heading = new QLabel(l10n::tr(QStringLiteral("user_volume")));
        layout->addWidget(heading);
        auto* row = new QHBoxLayout;
        _slider = new QSlider(Qt::Horizontal);
        _slider->setObjectName(QStringLiteral("voice_member_volume"));
        _slider->setRange(0, 40);
        _slider->setPageStep(1);
        _slider->setValue(int(std::lround(_volume * 20)));
        // The click that opened the menu must not land on the slider.
        _slider->setAttribute(Qt::WA_TransparentForMouseEvents);
        _volumeLabel = new QLabel;
        _volumeLabel->setObjectName(QStringLiteral("voice_member_volume_label"));
        _volumeLabel->setMinimumWidth(48);
        row->addWidget(_slider, 1);
        row->addWidget(_volumeLabel);
        layout->addLayout(row);
        connect(_slider, &QSlider::valueChanged, this, [this](int step) {
            if (std::lround(_volume * 20) != step)
                setVolume(step / 20.0, true);
        });
        auto* reset = new QPushButton(l10n::tr(QStringLiteral("reset_volume")));
        reset->setObjectName(QStringLiteral("voice_member_reset_volume"));
        reset->setFlat(true);
        connect(reset, &QPushButton::clicked, this, [this] { setVolume(1.0, true); });
        layout->addWidget(reset, 0, Qt::AlignLeft);
        setVolume(_volume, false);
    }
    if (_in.canDisconnect || _in.canMute || _in.canDeafen || _in.canKick || _in.canBan) {
        if (_in.onVolumeChanged)
            layout->addWidget(menuDivider());
        auto* heading = new QLabel(l10n::tr(QStringLiteral("moderation")).toUpper());
        heading->setObjectName(QStringLiteral("voice_member_moderation"));
        QFont font = heading->font();
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        font.setPointSizeF(font.pointSizeF() * 0.85);
        heading->setFont(font);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        layout->addWidget(heading);
        if (_in.canDisconnect) {
            auto* button = moderationButton(QStringLiteral("voice_member_disconnect"),
                                            QStringLiteral("voice_disconnect_member"), kMemberMenuRed);
            connect(button, &QPushButton::clicked, this, &VoiceMemberMenu::confirmDisconnect);
            layout->addWidget(button);
        }
        const auto toggle = [this, layout](const char* key, bool affected, const char* onKey,
                                           const char* offKey, std::function<void(bool)> action) {
            auto* button =
                moderationButton(QString::fromLatin1(key), QString::fromLatin1(affected ? offKey : onKey),
                                 affected ? kMemberMenuGreen : kMemberMenuOrange);
            connect(button, &QPushButton::clicked, this, [this, affected, action] {
                if (action)
                    action(!affected);
                close();
            });
            layout->addWidget(button);
        };
        if (_in.canMute)
            toggle("voice_member_server_mute", _in.isServerMuted, "voice_server_mute", "voice_server_unmute",
                   _in.onServerMute);
        if (_in.canDeafen)
            toggle("voice_member_server_deafen", _in.isServerDeafened, "voice_server_deafen",
                   "voice_server_undeafen", _in.onServerDeafen);
        const auto closing = [this, layout](const char* key, const char* labelKey,
                                            std::function<void()> action) {
            auto* button =
                moderationButton(QString::fromLatin1(key), QString::fromLatin1(labelKey), kMemberMenuRed);
            connect(button, &QPushButton::clicked, this, [this, action] {
                close();
                if (action)
                    action();
            });
            layout->addWidget(button);
        };
        if (_in.canKick)
            closing("voice_member_kick", "kick", _in.onKick);
        if (_in.canBan)
            closing("voice_member_ban", "ban", _in.onBan);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("voice_member_menu_buttons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    _readyTimer = Clock::instance().singleShot(kInputReadyMs, this, [this] {
        _readyTimer = 0;
        _ready = true;
        if (_slider)
            _slider->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    });
}

VoiceMemberMenu::~VoiceMemberMenu() {
    if (_readyTimer)
        Clock::instance().cancel(_readyTimer);
}

VoiceMemberMenu* VoiceMemberMenu::open(QWidget* parent, VoiceMemberMenuInputs inputs) {
    auto* menu = new VoiceMemberMenu(std::move(inputs), parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setWindowModality(Qt::WindowModal);
    menu->show();
    return menu;
}

void VoiceMemberMenu::setMemberVolume(double volume) {
    if (volume == _in.memberVolume)
        return;
    _in.memberVolume = volume;
    setVolume(std::clamp(volume, 0.0, 2.0), false);
}

void VoiceMemberMenu::setVolume(double volume, bool notify) {
    _volume = volume;
    if (_slider) {
        const QSignalBlocker block(_slider);
        _slider->setValue(int(std::lround(volume * 20)));
    }
    if (_volumeLabel)
        _volumeLabel->setText(QString::number(std::lround(volume * 100)) + u'%');
    if (notify && _in.onVolumeChanged)
        _in.onVolumeChanged(volume);
}

void VoiceMemberMenu::confirmDisconnect() {
    QPointer<VoiceMemberMenu> self(this);
    spawn(
        [](QPointer<VoiceMemberMenu> menu) -> QCoro::Task<> {
            ConfirmQuestion question;
            question.name = QStringLiteral("voice_disconnect_member");
            question.title = l10n::tr(QStringLiteral("voice_disconnect_member"));
            question.text =
                l10n::tr(QStringLiteral("voice_disconnect_confirm")) + u' ' + menu->_in.memberName + u'?';
            question.cancelText = l10n::tr(QStringLiteral("cancel"));
            question.confirmText = l10n::tr(QStringLiteral("disconnect"));
            question.destructive = true;
            const bool yes = co_await ConfirmDialog::ask(menu, question);
            if (!yes || !menu)
                co_return;
            if (menu->_in.onDisconnect)
                menu->_in.onDisconnect();
            menu->close();
        }(self),
        this, QStringLiteral("confirming a voice disconnect"));
}

} // namespace belmiq

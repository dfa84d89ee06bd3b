#pragma once

#include "features/settings/widgets/settings_frame_parts.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/features/settings/settings_dialog_fixture.h"

#include <QComboBox>
#include <QStringList>

#include <memory>

namespace belmiq::testing {

// The dialog opened from the home's gear over the WebRTC engine, with devices of the test's
// making (the engine captures its test pattern and tone for them).
class SettingsEngineTest : public SettingsDialogTest {
protected:
    explicit SettingsEngineTest(QList<rtcweave::native::DeviceEntry> entries)
        : devices(std::make_shared<rtcweave::native::ScriptedDeviceCatalog>(std::move(entries)))
        , engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink", 1000, devices}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~SettingsEngineTest() override { rtcweave::WebRTC::resetForTesting(); }

    // The tab behind a rail row, or nullptr when the dialog did not open.
    template <class Tab>
    Tab* openTab(const char* railRow, const char* page) {
        if (!openFromCorner())
            return nullptr;
        inDialog<SettingsRailRow>(railRow)->click();
        return inDialog<Tab>(page);
    }
    void store(const char* key, const char* value) { ASSERT_TRUE(deviceSettings.set(key, value)); }
    std::optional<QString> stored(const char* key) { return deviceSettings.get(key); }
    // A picker's entries as "text=id".
    static QStringList entries(const QComboBox* picker) {
        QStringList shown;
        for (int i = 0; i < picker->count(); ++i)
            shown << picker->itemText(i) + u'=' + picker->itemData(i).toString();
        return shown;
    }
    static void choose(QComboBox* picker, const QString& id) {
        const int index = picker->findData(id);
        ASSERT_GE(index, 0) << id.toStdString();
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }

    std::shared_ptr<rtcweave::native::ScriptedDeviceCatalog> devices;
    rtcweave::native::GstWebRtcEngine engine;
};

} // namespace belmiq::testing

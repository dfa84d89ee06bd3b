#include "runner/platform/audio_role_patch.h"

#include <windows.h>

#include <mmdeviceapi.h>
#include <objbase.h>

namespace belmiq::runner {

namespace {

using GetDefaultAudioEndpointFunction = HRESULT(STDMETHODCALLTYPE*)(IMMDeviceEnumerator*, EDataFlow, ERole,
                                                                    IMMDevice**);

// Written once, before the table slot points at the replacement.
GetDefaultAudioEndpointFunction systemGetDefaultAudioEndpoint = nullptr;

HRESULT STDMETHODCALLTYPE consoleForCommunications(IMMDeviceEnumerator* enumerator, EDataFlow flow, ERole role,
                                                   IMMDevice** endpoint) {
    return systemGetDefaultAudioEndpoint(enumerator, flow, role == eCommunications ? eConsole : role, endpoint);
}

} // namespace

void installAudioRolePatch() {
    if (systemGetDefaultAudioEndpoint)
        return;
    IMMDeviceEnumerator* enumerator = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&enumerator))))
        return;
    // Every enumerator of the process shares this table; the fifth slot is
    // GetDefaultAudioEndpoint. The object is kept, so the audio module stays loaded.
    void** table = *reinterpret_cast<void***>(enumerator);
    void** slot = &table[4];
    DWORD oldProtection = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &oldProtection))
        return;
    systemGetDefaultAudioEndpoint = reinterpret_cast<GetDefaultAudioEndpointFunction>(*slot);
    *slot = reinterpret_cast<void*>(&consoleForCommunications);
    VirtualProtect(slot, sizeof(void*), oldProtection, &oldProtection);
}

} // namespace belmiq::runner

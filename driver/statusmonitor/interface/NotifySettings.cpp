#include "driver/statusmonitor/interface/NotifySettings.h"

#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <cwchar>

bool IsAlwaysNotified(const std::vector<STM_MONITOR_SETTING>& monitorSetting, int32_t notifyId) {
    for (const STM_MONITOR_SETTING& row : monitorSetting) {
        if (row.nSettingId != -1 || row.nNotifyItem == 0) break;
        if (row.nNotifyItem == notifyId) return true;
    }
    return false;
}

int GetSoundNotifySetting(const wchar_t* printerName, const wchar_t* portName, int32_t notifyId, int32_t* sound,
                          int32_t* popup, const std::vector<STM_MONITOR_SETTING>& monitorSetting) {
    int32_t soundFlag = 0, popupFlag = 0;
    auto out = [&](int result) {
        if (sound != nullptr) *sound = soundFlag;
        if (popup != nullptr) *popup = popupFlag;
        return result;
    };
    wchar_t path[MAX_PATH] = {};
    if (!StatusTargetKey(printerName, portName, path)) return out(1);
    CStmRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path, KEY_READ)) return out(1);
    soundFlag = static_cast<int32_t>(key.GetDWORD(L"SoundNotifyEnable", 0));
    if (IsAlwaysNotified(monitorSetting, notifyId)) {
        popupFlag = 1;
    } else {
        CStmRegKey notify;
        if (!notify.Open(key.Handle(), L"Notify", KEY_READ)) return out(1);
        wchar_t name[16] = {};
        std::swprintf(name, 16, L"%03d", notifyId);
        popupFlag = static_cast<int32_t>(notify.GetDWORD(name, 0));
    }
    soundFlag = soundFlag != 0 && popupFlag != 0 ? 1 : 0;
    return out(0);
}

#include "platform/notify_icon.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& data)
{
    return CurrentForms().Shell_NotifyIconW(message, &data);
}

}  // namespace kv::platform

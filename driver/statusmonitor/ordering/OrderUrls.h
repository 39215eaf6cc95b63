// The ordering addresses of a driver: values of HKEY_LOCAL_MACHINE "software\Norda\<driver>
// IO_URL" ("INK_OrderURL", "INK_SmartURL", "INK_IntroURL", "INK_MailURL", "INK_PadURL"), read
// through the plain registry, else the usage-information registry layer.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

// True when the value was read and is not empty (read into 260 bytes: a longer value reads as
// empty). The name kind is 2 at every call and does not change the result.
bool GetNewInkOrderURL(const wchar_t* valueName, const wchar_t* driver, int nameKind, CStmString& url);
// The introduction page ("INK_IntroURL") whatever value name is given.
bool GetSmrtTrelmoIntroURL(const wchar_t* valueName, const wchar_t* driver, int nameKind, CStmString& url);
// The ordering key's path of a driver; false when it does not fit 260 characters.
bool OrderingKeyPath(const wchar_t* driver, CStmString& path);

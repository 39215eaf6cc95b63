// Calloway.exe: the automatic printer register's one application object.
#include "station/register/calloway/CallowayApp.h"

CCallowayApp theApp;

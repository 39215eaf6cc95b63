// Hollins.exe: the USB device-change watcher's one application object.
#include "station/register/hollins/HollinsApp.h"

CHollinsApp theApp;

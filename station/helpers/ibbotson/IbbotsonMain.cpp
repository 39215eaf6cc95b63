// Ibbotson.exe: the firmware updater's one application object.
#include "station/helpers/ibbotson/IbbotsonApp.h"

CIbbotsonApp theApp;

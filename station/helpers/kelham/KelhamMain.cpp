// Kelham.exe: the print-manager watchdog's one application object.
#include "station/helpers/kelham/KelhamApp.h"

CKelhamApp theApp;

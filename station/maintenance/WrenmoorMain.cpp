// Wrenmoor.exe: the maintenance tool's one application object (the framework's wWinMain runs it).
#include "station/maintenance/WrenmoorApp.h"

CWrenmoorApp theApp;

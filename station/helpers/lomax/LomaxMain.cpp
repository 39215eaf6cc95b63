// Lomax.exe: the link-id takeover's one application object.
#include "station/helpers/lomax/LomaxApp.h"

CLomaxApp theApp;

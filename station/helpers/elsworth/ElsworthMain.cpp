// Elsworth.exe: the elevated admin operations' one application object.
#include "station/helpers/elsworth/ElsworthApp.h"

CElsworthApp theApp;

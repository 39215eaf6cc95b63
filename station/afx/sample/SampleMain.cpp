// The framework sample program: its one application object.
#include "station/afx/sample/SampleApp.h"

CSampleApp theApp;

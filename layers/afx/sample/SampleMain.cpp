// The framework sample program: its one application object.
#include "layers/afx/sample/SampleApp.h"

CSampleApp theApp;

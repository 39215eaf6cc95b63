// Maddox.exe: the console printer register's entry.
#include "station/register/maddox/ConsoleRegister.h"

int wmain() { return RunConsoleRegister(); }

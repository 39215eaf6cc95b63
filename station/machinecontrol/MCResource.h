// The command table as the resource of the module that carries machine control.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

// The module whose resources hold the command table: the one set here, else the module that
// contains machine control's code.
void MCSetResourceModule(HMODULE module);
HMODULE MCGetResourceModule();
#endif

// Loads the command-table text (resource type "XML", number 6000) as UTF-8.
// 0, -1005 without a resource module, -1101 when the resource is missing or empty.
int MCLoadCommandDefinitionXML(std::string& text);

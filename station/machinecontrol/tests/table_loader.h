// Loads the built command table (the document the library carries as its resource) once.
#pragma once

#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadCommandTableText()
{
    std::ifstream in(KV_MC_TABLE_XML, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool EnsureCommandTable()
{
    if (!CPrtCtrlCmdDefMgr::IsInitialized()) {
        CPrtCtrlCmdDefMgr::Initialize(ReadCommandTableText());
    }
    return CPrtCtrlCmdDefMgr::IsInitialized();
}

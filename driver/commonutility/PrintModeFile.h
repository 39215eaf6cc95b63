// The print-mode definition file (module id 1 of the module list) loaded as a document.
#pragma once

#include "common/ZULPListReader.h"

#include <string>

namespace kv::oakridge {

class PrintModeFile {
public:
    // Resolves the path: 0, or the module-path code.
    int Resolve();
    // True when the resolved file exists.
    bool Exists() const;
    // Resolves and loads: 0; the module-path code; -1012 no file; -1999 a file that does not load.
    int Load();
    const ZULXmlDocument* Document() const { return m_reader.Document(); }
    const std::wstring& Path() const { return m_path; }

private:
    CZULPListReader m_reader;  // holds the thread's COM use and the document
    std::wstring m_path;
};

}  // namespace kv::oakridge

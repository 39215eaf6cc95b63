// Moves the model's values into and out of a gray-adjustment file; the library reads and
// writes the record's bytes through the binding.
#pragma once

#include <string>

namespace ZULGray {

class CColorAdjust;
class CDllGray;

class CSerializer {
public:
    CSerializer(CDllGray* binding, std::wstring path) : m_binding(binding), m_path(std::move(path)) {}
    virtual ~CSerializer() = default;
    virtual bool Read(CColorAdjust& model);
    virtual bool Write(const CColorAdjust& model, int paperKind);
    virtual int GetPaperKind() const { return m_paperKind; }

private:
    CDllGray* m_binding;
    std::wstring m_path;
    int m_paperKind = -1;
};

}  // namespace ZULGray

// CStmObject: the root class of the status monitor's polymorphic classes; its only virtual
// operation is the destructor.
#pragma once

class CStmObject {
public:
    virtual ~CStmObject() = default;
};

// CByteList: a small singly linked list of byte values (the status reply's code lists).
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"

#include <cstdint>
#include <memory>

class CByteList : public CStmObject {
public:
    struct Node {
        std::unique_ptr<Node> next;
        uint8_t value = 0;
    };

    CByteList() = default;
    CByteList(const CByteList&) = delete;
    CByteList& operator=(const CByteList&) = delete;
    ~CByteList() override { Clear(); }

    // Appends the byte; returns the count before the append (the new node's index). When no node
    // can be allocated nothing changes and the current count is returned.
    int32_t AddTail(uint8_t value);
    // Unlinks and frees the first node; nothing on an empty list.
    void RemoveHead();
    // Frees every node, then appends the other list's values in order (a list copied onto itself
    // keeps its values).
    void Copy(const CByteList& other);
    void Clear();

    int32_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    const Node* GetHead() const { return m_pHead.get(); }
    // The head node's byte; 255 (no information) on an empty list.
    uint8_t First() const { return m_pHead ? m_pHead->value : 0xFF; }

private:
    int32_t m_nCount = 0;
    std::unique_ptr<Node> m_pHead;
    Node* m_pTail = nullptr;
};

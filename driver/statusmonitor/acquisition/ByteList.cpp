#include "driver/statusmonitor/acquisition/ByteList.h"

#include <new>
#include <vector>

int32_t CByteList::AddTail(uint8_t value) {
    std::unique_ptr<Node> node(new (std::nothrow) Node);
    if (!node) return m_nCount;
    node->value = value;
    Node* raw = node.get();
    if (m_pTail != nullptr)
        m_pTail->next = std::move(node);
    else
        m_pHead = std::move(node);
    m_pTail = raw;
    return m_nCount++;
}

void CByteList::RemoveHead() {
    if (!m_pHead) return;
    m_pHead = std::move(m_pHead->next);
    if (!m_pHead) m_pTail = nullptr;
    --m_nCount;
}

void CByteList::Clear() {
    // Node by node: a long list never recurses through its links.
    while (m_pHead) m_pHead = std::move(m_pHead->next);
    m_pTail = nullptr;
    m_nCount = 0;
}

void CByteList::Copy(const CByteList& other) {
    if (&other == this) return;
    Clear();
    for (const Node* n = other.GetHead(); n != nullptr; n = n->next.get()) AddTail(n->value);
}

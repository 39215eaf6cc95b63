// An ordered map from a wide-string key to a child node, each node also holding one value of
// its own: the tree of command-table definitions and of command objects. Keys may repeat;
// lookups take the first entry whose key is equal (case-sensitive). Copies are deep.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

template <class T>
class CVectorMap {
public:
    using Entry = std::pair<std::wstring, std::unique_ptr<CVectorMap>>;

    CVectorMap() = default;
    explicit CVectorMap(T value) : m_value(std::move(value)) {}
    CVectorMap(const CVectorMap& other) { Assign(other); }
    CVectorMap& operator=(const CVectorMap& other)
    {
        if (this != &other) {
            Assign(other);
        }
        return *this;
    }
    virtual ~CVectorMap() = default;

    // Clear, copy the value, append copies of all of other's entries.
    void Assign(const CVectorMap& other)
    {
        if (this == &other) {
            return;
        }
        std::vector<Entry> entries;
        entries.reserve(other.m_entries.size());
        for (const auto& entry : other.m_entries) {
            entries.emplace_back(entry.first, std::make_unique<CVectorMap>(*entry.second));
        }
        m_value = other.m_value;
        m_entries.swap(entries);
    }
    // The child at an index; an index out of range raises the int -1.
    CVectorMap& GetAt(size_t index) const
    {
        if (index >= m_entries.size()) {
            throw -1;
        }
        return *m_entries[index].second;
    }
    const std::wstring& KeyAt(size_t index) const
    {
        if (index >= m_entries.size()) {
            throw -1;
        }
        return m_entries[index].first;
    }
    T GetValue() const { return m_value; }
    void Clear()
    {
        m_value = T();
        m_entries.clear();
    }
    T* ValuePtr() { return &m_value; }
    const T* ValuePtr() const { return &m_value; }
    void SetValue(T value) { m_value = std::move(value); }
    // The child of the first equal key; a missing key raises the int -1.
    CVectorMap& Find(const std::wstring& key) const
    {
        CVectorMap* found = FindPtr(key);
        if (found == nullptr) {
            throw -1;
        }
        return *found;
    }
    CVectorMap* FindPtr(const std::wstring& key) const
    {
        for (const auto& entry : m_entries) {
            if (entry.first == key) {
                return entry.second.get();
            }
        }
        return nullptr;
    }
    // Appends (key, copy of node); no check for an existing key.
    CVectorMap& Add(const std::wstring& key, const CVectorMap& node)
    {
        m_entries.emplace_back(key, std::make_unique<CVectorMap>(node));
        return *m_entries.back().second;
    }
    CVectorMap& Add(const std::wstring& key, CVectorMap&& node)
    {
        m_entries.emplace_back(key, std::make_unique<CVectorMap>(std::move(node)));
        return *m_entries.back().second;
    }
    std::vector<Entry>& Entries() { return m_entries; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    bool RemoveAll()
    {
        m_entries.clear();
        return true;
    }
    bool Has(const std::wstring& key) const { return FindPtr(key) != nullptr; }
    size_t Count() const { return m_entries.size(); }

    CVectorMap(CVectorMap&&) = default;
    CVectorMap& operator=(CVectorMap&&) = default;

private:
    T m_value{};
    std::vector<Entry> m_entries;
};

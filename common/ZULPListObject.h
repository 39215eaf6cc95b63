// The value tree of an XML property list: dictionaries, arrays, strings, numbers, booleans,
// dates and data. Containers own their values; destroying one destroys its subtree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum PListObjectType : int {
    PListObjectType_Dict = 0,
    PListObjectType_Array = 1,
    PListObjectType_Str = 3,
    PListObjectType_Int = 4,
    PListObjectType_Real = 5,
    PListObjectType_Date = 7,
    PListObjectType_Bool = 8,
};

class IPListObject {
public:
    virtual ~IPListObject() = default;
    virtual int Type() const = 0;
};

// Keys are unique; iteration is in ascending key order (ordinary wide-string ordering), not in
// document order.
class CPListDictionary : public IPListObject {
public:
    using Map = std::map<std::wstring, std::unique_ptr<IPListObject>>;
    using const_iterator = Map::const_iterator;

    int Type() const override { return PListObjectType_Dict; }
    // False (and the value is dropped) when the key is present already.
    bool Insert(std::wstring key, std::unique_ptr<IPListObject> value) {
        return m_map.emplace(std::move(key), std::move(value)).second;
    }
    const_iterator find(const std::wstring& key) const { return m_map.find(key); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const_iterator cbegin() const { return m_map.cbegin(); }
    const_iterator cend() const { return m_map.cend(); }
    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }

private:
    Map m_map;
};

class CPListArray : public IPListObject {
public:
    int Type() const override { return PListObjectType_Array; }
    void push_back(std::unique_ptr<IPListObject> value) { m_values.push_back(std::move(value)); }
    const std::unique_ptr<IPListObject>& operator[](size_t i) const { return m_values[i]; }
    size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    void clear() { m_values.clear(); }
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }

private:
    std::vector<std::unique_ptr<IPListObject>> m_values;
};

class CPListString : public IPListObject {
public:
    explicit CPListString(std::wstring value = std::wstring()) : m_value(std::move(value)) {}
    int Type() const override { return PListObjectType_Str; }
    const std::wstring& Value() const { return m_value; }

private:
    std::wstring m_value;
};

// The element text, unparsed.
class CPListDate : public CPListString {
public:
    using CPListString::CPListString;
    int Type() const override { return PListObjectType_Date; }
};

// Integers (code 4), reals (5) and booleans (8, value 1 or 0).
template <class T>
class CPListNumber : public IPListObject {
public:
    CPListNumber(int type, T value) : m_type(type), m_value(value) {}
    int Type() const override { return m_type; }
    virtual T Value() const { return m_value; }

private:
    int m_type;
    T m_value;
};

// The element's text bytes (ANSI), not base64-decoded. Reports the array's code, so a type test
// cannot tell data from an array.
class CPListData : public IPListObject {
public:
    explicit CPListData(std::vector<uint8_t> bytes = {}) : m_bytes(std::move(bytes)) {}
    int Type() const override { return PListObjectType_Array; }
    const std::vector<uint8_t>& Value() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

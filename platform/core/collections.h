// Collections of the framework: arrays, lists and maps with POSITION iteration.
#pragma once

#include "core/object.h"

#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// An opaque place in a list or map; NULL means none (before the first or after the last).
struct __POSITION {};
// Each list or map node derives from __POSITION, so a node pointer converts to POSITION implicitly
// and the containers cast it back with static_cast.
typedef __POSITION* POSITION;

// CList::Check rejects this value as well as NULL, so passing it to any CList accessor throws
// std::out_of_range.
#define BEFORE_START_POSITION ((POSITION)-1L)

// ---- arrays -------------------------------------------------------------------

// CArray<TYPE, ARG_TYPE>: a growable array. Indexes outside the array throw
// std::out_of_range where the framework's debug build asserted.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return (INT_PTR)m_v.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_v.size(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    // Returns -1 for an empty array, so a loop from 0 to GetUpperBound() runs zero times.
    INT_PTR GetUpperBound() const { return (INT_PTR)m_v.size() - 1; }
    // A negative or zero size empties the array; growing value-initializes the new elements
    // through std::vector::resize.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        (void)nGrowBy;
        m_v.resize(nNewSize > 0 ? (size_t)nNewSize : 0);
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }

    // A negative index throws from Index, and an index at or past the end throws from
    // std::vector::at, so both cases raise std::out_of_range.
    const TYPE& GetAt(INT_PTR i) const { return m_v.at(Index(i)); }
    TYPE& GetAt(INT_PTR i) { return m_v.at(Index(i)); }
    void SetAt(INT_PTR i, ARG_TYPE e) { m_v.at(Index(i)) = e; }
    TYPE& ElementAt(INT_PTR i) { return m_v.at(Index(i)); }
    const TYPE& ElementAt(INT_PTR i) const { return m_v.at(Index(i)); }
    // The pointer stays valid only until the array next grows or shrinks, because the underlying
    // vector may reallocate.
    const TYPE* GetData() const { return m_v.data(); }
    TYPE* GetData() { return m_v.data(); }

    // Sets element i, growing the array when i is past its end.
    void SetAtGrow(INT_PTR i, ARG_TYPE e)
    {
        // Example: i = 5 on an array of size 2 resizes it to 6, leaving elements 2 to 4
        // default-valued, then stores e at 5.
        if (i < 0)
            throw std::out_of_range("CArray::SetAtGrow");
        if ((size_t)i >= m_v.size())
            m_v.resize((size_t)i + 1);
        m_v[(size_t)i] = e;
    }
    // Returns the index of the new element, which is the old size.
    INT_PTR Add(ARG_TYPE e)
    {
        m_v.push_back(e);
        return (INT_PTR)m_v.size() - 1;
    }
    // Appending an array to itself copies it first, since inserting a vector's own range into
    // itself while it reallocates would read freed storage; the return value is the index of the
    // first appended element.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = GetSize();
        if (&src == this) {
            std::vector<TYPE> copy(m_v);
            m_v.insert(m_v.end(), copy.begin(), copy.end());
        } else {
            m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        }
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_v = src.m_v;
    }

    // Inserts nCount copies at nIndex; an index past the end grows the array first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE e, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            throw std::out_of_range("CArray::InsertAt");
        TYPE value = e;  // e may refer into the array
        // Example: nIndex = 5 on an array of size 3 first resizes it to 5, then inserts nCount
        // copies at index 5, leaving indexes 3 and 4 default-valued.
        if ((size_t)nIndex >= m_v.size())
            m_v.resize((size_t)nIndex);
        m_v.insert(m_v.begin() + nIndex, (size_t)nCount, value);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            throw std::out_of_range("CArray::InsertAt");
        // The source is copied before inserting so that inserting an array into itself reads a
        // stable range.
        std::vector<TYPE> copy(pNewArray->m_v);
        if ((size_t)nStartIndex >= m_v.size())
            m_v.resize((size_t)nStartIndex);
        m_v.insert(m_v.begin() + nStartIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // The whole range [nIndex, nIndex + nCount) must lie inside the array; nCount = 0 at
        // nIndex = size is accepted and removes nothing.
        if (nIndex < 0 || nCount < 0 || (size_t)(nIndex + nCount) > m_v.size())
            throw std::out_of_range("CArray::RemoveAt");
        m_v.erase(m_v.begin() + nIndex, m_v.begin() + nIndex + nCount);
    }

    // Both subscript forms go through the checked accessors, so operator[] throws instead of
    // reading out of range.
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }

    // Range-for support for our own code.
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

private:
    size_t Index(INT_PTR i) const
    {
        if (i < 0)
            throw std::out_of_range("CArray index");
        return (size_t)i;
    }
    std::vector<TYPE> m_v;
};

// Declares a named array class that inherits every constructor of the CArray it wraps.
#define VAFX_DECLARE_ARRAY(name, TYPE, ARG) \
    class name : public CArray<TYPE, ARG> { \
    public: \
        using CArray<TYPE, ARG>::CArray; \
    };

VAFX_DECLARE_ARRAY(CStringArray, CString, const CString&)
VAFX_DECLARE_ARRAY(CUIntArray, UINT, UINT)
VAFX_DECLARE_ARRAY(CDWordArray, DWORD, DWORD)
VAFX_DECLARE_ARRAY(CWordArray, WORD, WORD)
VAFX_DECLARE_ARRAY(CByteArray, BYTE, BYTE)
VAFX_DECLARE_ARRAY(CPtrArray, void*, void*)
VAFX_DECLARE_ARRAY(CObArray, CObject*, CObject*)

// ---- lists --------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // A doubly linked node; the node pointer itself is the POSITION handed out to callers.
    struct Node : __POSITION {
        Node* next = nullptr;
        Node* prev = nullptr;
        TYPE data{};
    };

public:
    CList() = default;
    // Copies by appending each element of o in order; the new list owns fresh nodes.
    CList(const CList& o) : CObject() { AddTail(&o); }
    CList& operator=(const CList& o)
    {
        if (this != &o) {
            RemoveAll();
            AddTail(&o);
        }
        return *this;
    }
    // Deletes every node, so POSITION values from this list are dangling after destruction.
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // On an empty list m_head is null and Check throws std::out_of_range.
    TYPE& GetHead() { return Check(m_head)->data; }
    const TYPE& GetHead() const { return Check(m_head)->data; }
    TYPE& GetTail() { return Check(m_tail)->data; }
    const TYPE& GetTail() const { return Check(m_tail)->data; }

    TYPE RemoveHead()
    {
        Node* n = Check(m_head);
        // The value is copied out before Unlink deletes the node that holds it.
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    TYPE RemoveTail()
    {
        Node* n = Check(m_tail);
        TYPE v = n->data;
        Unlink(n);
        return v;
    }
    // When the list is empty the head position is NULL, which InsertBefore treats as
    // insert-at-head, so the first element becomes the only node.
    POSITION AddHead(ARG_TYPE e) { return InsertBefore(GetHeadPosition(), e); }
    POSITION AddTail(ARG_TYPE e) { return InsertAfter(GetTailPosition(), e); }
    void AddHead(const CList* pNewList)
    {
        if (!pNewList)
            return;
        // Copying first lets a list be prepended to itself without walking nodes it is adding;
        // walking the copy from tail to head and adding each at the head keeps the source order,
        // so A,B goes in as B then A and ends as A,B.
        CList copy(*pNewList);
        for (Node* n = copy.m_tail; n; n = n->prev)
            AddHead(n->data);
    }
    void AddTail(const CList* pNewList)
    {
        if (!pNewList)
            return;
        // The copy is built with InsertAfter rather than the copy constructor, because the copy
        // constructor calls this method and would recurse without end; the copy also lets a list
        // be appended to itself.
        CList copy;
        for (Node* n = pNewList->m_head; n; n = n->next)
            copy.InsertAfter(copy.GetTailPosition(), n->data);
        for (Node* n = copy.m_head; n; n = n->next)
            AddTail(n->data);
    }
    void RemoveAll()
    {
        // Unlink moves m_head to the next node each time, so the loop ends when the list is empty
        // and m_count is zero.
        while (m_head)
            Unlink(m_head);
    }

    // Positions are node pointers, so GetHeadPosition returns NULL on an empty list and a walk
    // ends when GetNext sets pos to NULL.
    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }
    // Returns the element at pos and moves pos to the next node, or to NULL after the last one;
    // the usual loop is while (pos) x = GetNext(pos).
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = Check(pos);
        pos = n->next;
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = Check(pos);
        pos = n->next;
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = Check(pos);
        pos = n->prev;
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* n = Check(pos);
        pos = n->prev;
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return Check(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return Check(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE e) { Check(pos)->data = e; }
    // The node is deleted, so pos must not be used again; a walk that removes should call GetNext
    // first and remove the position it had before.
    void RemoveAt(POSITION pos) { Unlink(Check(pos)); }

    // Inserting before/after NULL puts the element at the head/tail.
    POSITION InsertBefore(POSITION pos, ARG_TYPE e)
    {
        // Returns the new node's position; with a NULL pos the element goes before the head, and
        // in an empty list it becomes both head and tail.
        Node* at = static_cast<Node*>(pos);
        Node* n = new Node;
        n->data = e;
        if (!at)
            at = m_head;
        if (!at) {
            m_head = m_tail = n;
        } else {
            n->next = at;
            n->prev = at->prev;
            if (at->prev)
                at->prev->next = n;
            else
                m_head = n;
            at->prev = n;
        }
        ++m_count;
        return n;
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE e)
    {
        // Mirrors InsertBefore: a NULL pos means after the tail, and the tail moves when the new
        // node has no successor.
        Node* at = static_cast<Node*>(pos);
        Node* n = new Node;
        n->data = e;
        if (!at)
            at = m_tail;
        if (!at) {
            m_head = m_tail = n;
        } else {
            n->prev = at;
            n->next = at->next;
            if (at->next)
                at->next->prev = n;
            else
                m_tail = n;
            at->next = n;
        }
        ++m_count;
        return n;
    }

    // Compares with operator== in a linear walk; the search starts just after startAfter, or at
    // the head when it is NULL, and returns NULL when nothing matches.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const
    {
        Node* n = startAfter ? static_cast<Node*>(startAfter)->next : m_head;
        for (; n; n = n->next)
            if (n->data == searchValue)
                return n;
        return NULL;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // An index outside 0 to count-1 returns NULL rather than throwing; otherwise the walk
        // takes nIndex steps from the head.
        if (nIndex < 0 || nIndex >= m_count)
            return NULL;
        Node* n = m_head;
        while (nIndex-- > 0)
            n = n->next;
        return n;
    }

private:
    static Node* Check(POSITION pos)
    {
        if (!pos || pos == BEFORE_START_POSITION)
            throw std::out_of_range("CList position");
        return static_cast<Node*>(pos);
    }
    // Whichever neighbour is missing, m_head or m_tail takes the pointer instead, so head and tail
    // stay correct when the first or last node is removed.
    void Unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        delete n;
        --m_count;
    }

    // m_head and m_tail are both null exactly when m_count is zero, and m_count always equals the
    // number of linked nodes.
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

class CStringList : public CList<CString, const CString&> {
public:
    using CList<CString, const CString&>::CList;
};
class CPtrList : public CList<void*, void*> {
public:
    using CList<void*, void*>::CList;
};
class CObList : public CList<CObject*, CObject*> {
public:
    using CList<CObject*, CObject*>::CList;
};

// ---- maps ---------------------------------------------------------------------

struct VafxKeyHash {
    // CString keys hash their std::string contents; every other key type uses std::hash, so a key
    // type without a std::hash specialization will not compile as a map key.
    size_t operator()(const CString& s) const { return std::hash<std::string>()(s.str()); }
    template <class K>
    size_t operator()(const K& k) const { return std::hash<K>()(k); }
};

// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: a hash map. POSITION iteration visits the
// entries in the order they were added; removing the entry just returned by
// GetNextAssoc while iterating is allowed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    // Assocs form an insertion-ordered doubly linked list, and the Assoc pointer is the POSITION
    // used for iteration.
    struct Assoc : __POSITION {
        Assoc* next = nullptr;
        Assoc* prev = nullptr;
        KEY key{};
        VALUE value{};
    };

public:
    CMap() = default;
    // CopyFrom walks o in order, so the copy iterates in the same order as the original.
    CMap(const CMap& o) : CObject() { CopyFrom(o); }
    CMap& operator=(const CMap& o)
    {
        if (this != &o) {
            RemoveAll();
            CopyFrom(o);
        }
        return *this;
    }
    ~CMap() override { RemoveAll(); }

    // The count comes from the hash index, which holds exactly one entry for each linked Assoc.
    INT_PTR GetCount() const { return (INT_PTR)m_index.size(); }
    INT_PTR GetSize() const { return (INT_PTR)m_index.size(); }
    BOOL IsEmpty() const { return m_index.empty(); }
    void InitHashTable(UINT, BOOL = TRUE) {}
    // Reports the unordered_map's current bucket count, which changes as entries are added.
    UINT GetHashTableSize() const { return (UINT)m_index.bucket_count(); }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        // The argument is converted to KEY before lookup so that, for example, an LPCTSTR key is
        // hashed as a CString; a miss leaves rValue untouched.
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        rValue = it->second->value;
        return TRUE;
    }
    // A missing key is created with a value-initialized VALUE and appended at the end of the
    // iteration order.
    VALUE& operator[](ARG_KEY key) { return Find(key, true)->value; }
    // Overwriting an existing key keeps its place in the iteration order; only a new key is
    // appended.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { Find(key, true)->value = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // GetNextAssoc has already moved the caller's position to a->next before returning a key,
        // so deleting that key's Assoc here leaves the position valid.
        Assoc* a = it->second;
        m_index.erase(it);
        (a->prev ? a->prev->next : m_head) = a->next;
        (a->next ? a->next->prev : m_tail) = a->prev;
        delete a;
        return TRUE;
    }
    void RemoveAll()
    {
        // The next pointer is read before each delete because the node is freed in the same step.
        for (Assoc* a = m_head; a;) {
            Assoc* n = a->next;
            delete a;
            a = n;
        }
        m_head = m_tail = nullptr;
        m_index.clear();
    }

    POSITION GetStartPosition() const { return m_head; }
    // Example: for entries added as x then y, the first call returns x and sets the position to y,
    // and the second returns y and sets it to NULL; calling again with NULL throws
    // std::out_of_range.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        if (!rNextPosition)
            throw std::out_of_range("CMap position");
        Assoc* a = static_cast<Assoc*>(rNextPosition);
        rKey = a->key;
        rValue = a->value;
        rNextPosition = a->next;
    }

private:
    Assoc* Find(ARG_KEY key, bool create)
    {
        // Converting once to KEY gives the form stored in the Assoc and the index, whatever
        // ARG_KEY is.
        KEY k(key);
        auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second;
        if (!create)
            return nullptr;
        Assoc* a = new Assoc;
        a->key = k;
        // A new Assoc is linked after the current tail, or becomes the head of an empty map, which
        // keeps iteration in insertion order.
        a->prev = m_tail;
        (m_tail ? m_tail->next : m_head) = a;
        m_tail = a;
        m_index.emplace(std::move(k), a);
        return a;
    }
    void CopyFrom(const CMap& o)
    {
        for (Assoc* a = o.m_head; a; a = a->next)
            Find(a->key, true)->value = a->value;
    }

    Assoc* m_head = nullptr;
    Assoc* m_tail = nullptr;
    // Maps each key to its Assoc, giving hashed lookup while the linked list supplies the order.
    std::unordered_map<KEY, Assoc*, VafxKeyHash> m_index;
};

// Declares a named map class that inherits every constructor of the CMap it wraps.
#define VAFX_DECLARE_MAP(name, K, AK, V, AV) \
    class name : public CMap<K, AK, V, AV> { \
    public: \
        using CMap<K, AK, V, AV>::CMap; \
    };

// Maps with LPCTSTR argument keys convert each argument to a CString before hashing or storing it.
VAFX_DECLARE_MAP(CMapStringToString, CString, LPCTSTR, CString, LPCTSTR)
VAFX_DECLARE_MAP(CMapStringToPtr, CString, LPCTSTR, void*, void*)
VAFX_DECLARE_MAP(CMapStringToOb, CString, LPCTSTR, CObject*, CObject*)
VAFX_DECLARE_MAP(CMapPtrToPtr, void*, void*, void*, void*)
VAFX_DECLARE_MAP(CMapPtrToWord, void*, void*, WORD, WORD)
VAFX_DECLARE_MAP(CMapWordToPtr, WORD, WORD, void*, void*)
VAFX_DECLARE_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*)

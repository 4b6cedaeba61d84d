/*
 * Exercises the framework-style containers, runtime class information, exception reporting and
 * text conversion helpers through their public calls alone. The array, list and map tests check
 * results after insertions past the end, removals during iteration and arguments that alias the
 * container's own storage. The runtime-class test checks that only classes declared creatable can
 * be built from their class record, and that kind tests follow the base chain. The exception test
 * installs a process-wide reporter and clears it again, so the order matters for any later test
 * that reports.
 */
#include "core/collections.h"
#include "core/textconv.h"

#include <gtest/gtest.h>

TEST(Collections, StringArrayEditsAsTheFrameworkDid)
{
    CStringArray a;
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add("b"), 0);
    a.Add("d");
    a.InsertAt(0, "a");
    a.InsertAt(2, "c");
    // Four entries stand at this point (a, b, c, d), so index 6 first adds empty entries at 4 and
    // 5, giving a size of 7.
    a.InsertAt(6, "g");  // past the end: the array grows with empty entries
    ASSERT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a.GetAt(3), "d");
    EXPECT_EQ(a[4], "");
    EXPECT_EQ(a[6], "g");
    // Drops the two empty entries, leaving a, b, c, d, g; SetAt then overwrites g at index 4
    // without growing.
    a.RemoveAt(4, 2);
    a.SetAt(4, "e");
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.GetUpperBound(), 4);

    CStringArray b;
    b.Copy(a);
    // Append returns the index its first copied element lands on: b already holds 5 copies, so 5.
    EXPECT_EQ(b.Append(a), 5);
    EXPECT_EQ(b.GetSize(), 10);
    EXPECT_EQ(b[9], "e");
    b.SetSize(2);
    EXPECT_EQ(b.GetSize(), 2);
    // From a size of 2, writing index 3 grows the array and leaves index 2 empty.
    b.SetAtGrow(3, "x");
    EXPECT_EQ(b[2], "");
    EXPECT_EQ(b[3], "x");
    b.RemoveAll();
    EXPECT_TRUE(b.IsEmpty());

    // a holds 5 entries, so index 5 is past the end, and a removal of 2 from index 4 would run one
    // beyond it.
    EXPECT_THROW(a.GetAt(5), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(4, 2), std::out_of_range);

    CArray<int, int> n;
    n.Add(3);
    // The value is read from n[0] before storage moves, so three copies of 3 result and the sum is
    // 9.
    n.InsertAt(0, n[0], 2);  // an argument that refers into the array itself
    EXPECT_EQ(n.GetSize(), 3);
    EXPECT_EQ(n[0] + n[1] + n[2], 9);
}

TEST(Collections, ListPositions)
{
    CStringList l;
    l.AddTail("b");
    l.AddHead("a");
    POSITION c = l.AddTail("c");
    // Inserting before c gives the order a, b, bc, c, and FindIndex counts from zero.
    l.InsertBefore(c, "bc");
    EXPECT_EQ(l.GetCount(), 4);
    EXPECT_EQ(l.GetHead(), "a");
    EXPECT_EQ(l.GetAt(l.FindIndex(2)), "bc");
    EXPECT_EQ(l.Find("c"), c);
    EXPECT_EQ(l.Find("zz"), (POSITION)NULL);

    // Removing the element just visited while walking the list.
    CString seen;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        POSITION at = pos;
        // GetNext moves pos to the following node before the current one is removed through its
        // saved position, so the walk neither skips nor repeats.
        CString s = l.GetNext(pos);
        seen += s + ",";
        if (s == "b" || s == "c")
            l.RemoveAt(at);
    }
    EXPECT_EQ(seen, "a,b,bc,c,");
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l.RemoveTail(), "bc");
    EXPECT_EQ(l.GetTail(), "a");
}

TEST(Collections, MapLookupSetRemoveAndIterate)
{
    CMapStringToString m;
    CString v;
    EXPECT_FALSE(m.Lookup("Plu", v));
    m.SetAt("Plu", "1");
    m["Tax"] = "2";
    // SetAt on an existing key replaces the value, so the count stays at 2 until Unit is added.
    m.SetAt("Plu", "3");
    m["Unit"];  // operator[] adds an empty value
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_TRUE(m.Lookup("Plu", v));
    EXPECT_EQ(v, "3");
    EXPECT_FALSE(m.Lookup("plu", v));  // keys are case-sensitive

    // Removing the entry just returned while iterating.
    int visited = 0;
    CString key, value;
    for (POSITION pos = m.GetStartPosition(); pos;) {
        // GetNextAssoc advances pos before RemoveKey runs, so removing Tax still visits each of
        // the 3 entries once.
        m.GetNextAssoc(pos, key, value);
        ++visited;
        if (key == "Tax") {
            EXPECT_TRUE(m.RemoveKey(key));
        }
    }
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_FALSE(m.RemoveKey("Tax"));

    CMapStringToPtr p;
    int x = 5;
    p.SetAt("x", &x);
    void* got = nullptr;
    EXPECT_TRUE(p.Lookup("x", got));
    EXPECT_EQ(got, &x);

    CMap<int, int, CString, const CString&> byId;
    byId[7] = "seven";
    EXPECT_TRUE(byId.Lookup(7, v));
    EXPECT_EQ(v, "seven");
}

class CAnimal : public CObject {
    DECLARE_DYNAMIC(CAnimal)
};
class CDog : public CAnimal {
    // Only a class declared this way gets a CreateObject that builds an instance; CAnimal's record
    // returns null instead.
    DECLARE_DYNCREATE(CDog)
public:
    int legs = 4;
};
IMPLEMENT_DYNAMIC(CAnimal, CObject)
IMPLEMENT_DYNCREATE(CDog, CAnimal)

TEST(Collections, RuntimeClassesCreateAndTestKinds)
{
    CObject* o = RUNTIME_CLASS(CDog)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CDog");
    EXPECT_EQ(DYNAMIC_DOWNCAST(CDog, o)->legs, 4);
    EXPECT_EQ(RUNTIME_CLASS(CAnimal)->CreateObject(), nullptr);
    // CreateObject allocates with new, so the caller deletes the object.
    delete o;
}

namespace {
CString g_reported;
int Reporter(LPCTSTR text, UINT)
{
    g_reported = text;
    // The reporter's return value becomes ReportError's result, which the test expects to be 1.
    return 1;
}
} // namespace

TEST(Collections, ExceptionsReportThroughTheInstalledReporter)
{
    SetExceptionReporter(Reporter);
    try {
        AfxThrowNotSupportedException();
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CNotSupportedException)));
        EXPECT_EQ(e->ReportError(), 1);
        // The thrown exception is heap-owned by the catcher and is freed through Delete.
        e->Delete();
    }
    EXPECT_EQ(g_reported, "Operation not supported.");
    // The reporter is process-wide; clearing it keeps later tests off this function.
    SetExceptionReporter(nullptr);
}

TEST(TextConversion, Utf8IsTheAnsiCodePage)
{
    const char* text = "Società €";
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // In bytes the text is 12 plus the terminator (à takes 2, € takes 3), which is the 13 the
    // reverse conversion reports.
    EXPECT_EQ(n, 10);  // nine characters and the terminator
    wchar_t wide[16];
    EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, wide, 16), 10);
    EXPECT_EQ(wide[6], L'à');
    EXPECT_EQ(wide[8], L'€');
    char back[32];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, sizeof back, nullptr, nullptr), 13);
    EXPECT_STREQ(back, text);
    // Room for 3 wide characters is too few for 10, so the call returns 0 and sets the last error.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(CStringW(text).ToUtf8(), text);
    EXPECT_EQ(CString(CA2W(text)), text);
}

TEST(TextConversion, IntegerToText)
{
    char buf[16];
    // The three-argument form takes the buffer size from the array and treats 16 as the radix.
    EXPECT_EQ(_itoa_s(6, buf, 16), 0);
    EXPECT_STREQ(buf, "6");
    EXPECT_EQ(_itoa_s(0x1020003, buf, sizeof buf, 16), 0);
    EXPECT_STREQ(buf, "1020003");
    // In base 16 a negative value prints as its 32-bit two's complement, while base 10 keeps the
    // minus sign.
    EXPECT_STREQ(_itoa(-1, buf, 16), "ffffffff");
    EXPECT_STREQ(_itoa(-42, buf, 10), "-42");
    char small[4];
    // 123456 needs 7 bytes with its terminator, more than 4, so the call fails and empties the
    // buffer.
    EXPECT_NE(_itoa_s(123456, small, sizeof small, 10), 0);
    EXPECT_STREQ(small, "");
}

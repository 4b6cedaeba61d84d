/*
 * Checks CString extraction, search, editing, formatting, case folding and tokenizing, plus the
 * UTF-8 helpers that count and cut by character rather than by byte.
 */
#include "core/cstring.h"

#include <gtest/gtest.h>

TEST(CString, ExtractionClampsAsWindowsDid)
{
    CString s("Register.db");
    EXPECT_EQ(s.Left(8), "Register");
    EXPECT_EQ(s.Left(99), "Register.db");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "db");
    EXPECT_EQ(s.Mid(9), "db");
    EXPECT_EQ(s.Mid(20), "");
    // A negative start is clamped to 0 while the count stays 3.
    EXPECT_EQ(s.Mid(-3, 3), "Reg");
    EXPECT_EQ(s.Find('.'), 8);
    EXPECT_EQ(s.Find("db", 9), 9);
    EXPECT_EQ(s.Find('x'), -1);
    // Searching from the end, the last e of Register is at index 6.
    EXPECT_EQ(s.ReverseFind('e'), 6);
}

TEST(CString, ModificationAndFormat)
{
    CString s("a'b'c");
    // Replace returns how many occurrences it changed.
    EXPECT_EQ(s.Replace("'", "''"), 2);
    EXPECT_EQ(s, "a''b''c");
    s = "  x y \t";
    s.Trim();
    EXPECT_EQ(s, "x y");
    s.Insert(1, "--");
    EXPECT_EQ(s, "x-- y");
    s.Delete(1, 2);
    EXPECT_EQ(s, "x y");
    s.Format("%04X-%04X %s %d", 0x101, 0x100, "è", 42);
    EXPECT_EQ(s, "0101-0100 è 42");
    CString big;
    big.Format("%s", std::string(1000, 'z').c_str());
    EXPECT_EQ(big.GetLength(), 1000);
}

TEST(CString, CaseFoldingKeepsUtf8)
{
    CString s("perché Società");
    s.MakeUpper();
    EXPECT_EQ(s, "PERCHÉ SOCIETÀ");
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_NE(CString("ABC").CompareNoCase("abd"), 0);
}

TEST(CString, Utf8CountsCharactersNotBytes)
{
    EXPECT_EQ(Utf8CharCount("Società"), 7);
    EXPECT_EQ(Utf8Left("Società", 6), "Societ");
    EXPECT_EQ(Utf8Left("Società", 7), "Società");
    EXPECT_EQ(Utf8Left("€uro", 1), "€");
    // A shown name shortened to its first characters, never inside one.
    EXPECT_EQ(Utf8Shortened("Società", 7), "Società");
    // The limit includes the three dots: 7 characters plus ... make 10; likewise xèè... and €...
    // fit 6 and 4.
    EXPECT_EQ(Utf8Shortened("Società Rossi", 10), "Società...");
    EXPECT_EQ(Utf8Shortened("xèèèèèè", 6), "xèè...");
    EXPECT_EQ(Utf8Shortened("€€€€€", 4), "€...");
}

TEST(CString, Tokenize)
{
    CString s("a|b||c");
    int pos = 0;
    EXPECT_EQ(s.Tokenize("|", pos), "a");
    EXPECT_EQ(s.Tokenize("|", pos), "b");
    // The empty field between the two bars is skipped, and after the last token pos becomes -1.
    EXPECT_EQ(s.Tokenize("|", pos), "c");
    s.Tokenize("|", pos);
    EXPECT_EQ(pos, -1);
}

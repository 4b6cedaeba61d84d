#include "model_test.h"

#include "HaldurArm.h"
#include "ProductTargetFunctions.h"

#include <gtest/gtest.h>

namespace {

class CharsetTest : public ::testing::Test {
protected:
    void SetUp() override { m_savedEdition = theApp.m_nEdition; }
    void TearDown() override { theApp.m_nEdition = m_savedEdition; }

    // The printer bytes of a text, through the buffer the caller releases.
    std::string ToPrinter(const char* text)
    {
        char* buffer = m_ptf.ToPrinterCharset(text);
        std::string out(buffer);
        delete[] buffer;
        return out;
    }
    std::string FromPrinter(const std::string& bytes)
    {
        return m_ptf.FromPrinterCharset(CString(bytes)).str();
    }

    CProductTargetFunctions m_ptf;
    int m_savedEdition = 0;
};

TEST_F(CharsetTest, FirstCodeTableBothWays)
{
    // Text (UTF-8), its printer bytes, and the text those bytes read back as.
    const struct {
        const char* text;
        const char* bytes;
        const char* back;
    } cases[] = {
        {"\u20AC", "\xD5", "\u20AC"},                  // euro sign
        {"\u00E8", "\x8A", "\u00E8"},                  // è
        {"\u00A9", "?", "?"},                          // © is not in the table
        {"\u015E", "\xB8", "\u015E"},                  // Ş: the first of its two bytes
        {"\u00D1", "\xA5", "\u00D1"},                  // Ñ: likewise
        {"\u015F", "\xAD", "\u015F"},                  // ş
        {"\U0001F600", "?", "?"},                      // outside the table's range
        {"Caff\u00E8 2,50\u20AC 'x'", "Caff\x8A 2,50\xD5 'x'", "Caff\u00E8 2,50\u20AC 'x'"},
        {"update Plu set Description = 'A;B' where Id = 1;", "update Plu set Description = 'A;B' where Id = 1;",
         "update Plu set Description = 'A;B' where Id = 1;"},
    };
    for (int edition : {0, 2}) {   // no model set yet reads the same table
        theApp.m_nEdition = edition;
        for (const auto& c : cases) {
            EXPECT_EQ(ToPrinter(c.text), c.bytes) << c.text << " edition " << edition;
            EXPECT_EQ(FromPrinter(c.bytes), c.back) << c.text << " edition " << edition;
            EXPECT_EQ(m_ptf.ToPrinterString(c.text).str(), c.bytes);
        }
    }
}

TEST_F(CharsetTest, BytesWithTwoMeaningsAndTheSecondTable)
{
    theApp.m_nEdition = 2;
    EXPECT_EQ(FromPrinter("\x9E\xB8\xB1\x9F"), "\u015E\u015E\u00D1\u015F");
    EXPECT_EQ(ToPrinter("\u015E\u00D1"), "\xB8\xA5");

    theApp.m_nEdition = 17;
    EXPECT_EQ(ToPrinter("\u20AC"), "?");
    EXPECT_EQ(FromPrinter("\xD5"), "\u0147");   // Ň
    EXPECT_EQ(ToPrinter("\u017D\u010D"), "\xA6\x9F");
    EXPECT_EQ(FromPrinter("\x9F"), "\u010D");
}

TEST_F(CharsetTest, EmptyText)
{
    char* buffer = m_ptf.ToPrinterCharset("");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], '\0');
    delete[] buffer;
    EXPECT_TRUE(m_ptf.FromPrinterCharset("").IsEmpty());
}

TEST(GestUnicodeChars, EveryUpperByteReadsBackExceptTheDuplicates)
{
    CGestUnicodeChars chars;
    BYTE all[128];
    for (int i = 0; i < 128; ++i)
        all[i] = (BYTE)(0x80 + i);
    // Bytes whose character is written with another byte of the same table.
    const std::vector<BYTE> shadowed[2] = {{0x9E, 0x9F, 0xB1}, {0x9E, 0xB1}};
    for (int table = 1; table <= 2; ++table) {
        wchar_t wide[128];
        BYTE back[128];
        chars.PrinterToUnicode(table, all, wide, 128);
        chars.UnicodeToPrinter(table, wide, back, 128);
        std::vector<BYTE> differ;
        for (int i = 0; i < 128; ++i) {
            EXPECT_GE((unsigned)wide[i], 0x80u) << table << " " << i;
            if (back[i] != all[i])
                differ.push_back(all[i]);
        }
        EXPECT_EQ(differ, shadowed[table - 1]) << "table " << table;
    }

    // An unknown table gives "?" above 0x7F; ASCII passes; a count of 0 writes nothing.
    const wchar_t src[] = {L'A', 0x20AC, L'z'};
    BYTE out[4] = {1, 1, 1, 1};
    chars.UnicodeToPrinter(3, src, out, 3);
    EXPECT_EQ(std::string((char*)out, 4), std::string("A?z\x01", 4));
    const BYTE bytes[] = {'A', 0xD5};
    wchar_t units[3] = {1, 1, 1};
    chars.PrinterToUnicode(0, bytes, units, 2);
    EXPECT_EQ(std::wstring(units, 3), std::wstring(L"A?\x01", 3));
    chars.UnicodeToPrinter(1, src, out, 0);
    EXPECT_EQ(out[0], 'A');
}

} // namespace

// The printers' UDP query protocol against the printer simulator.
#include "stdafx.h"

#include "PrinterQuery.h"
#include "ProductTargetFunctions.h"
#include "printersim.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Only address, serial and registration are set. Every other simulator setting keeps its default.
SimPrinter Printer(const char* address, const char* serial, const char* matrf)
{
    SimPrinter p;
    p.address = address;
    p.serial = serial;
    p.matrf = matrf;
    return p;
}

// Discovery through the catalogue's test, as the printer dialog runs it.
struct Found {
    std::map<std::string, std::string> models;    // address -> model name
    std::map<std::string, std::multiset<std::string>> rows;  // address -> registrations
};

Found Discover(const CString& requiredCode)
{
    CProductTargetFunctions catalogue;
    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    auto accept = [&](const CString& code, CString& model) {
        return catalogue.GetModelName(code, requiredCode, &model) != FALSE;
    };
    EXPECT_TRUE(DiscoverLanPrinters("127.255.255.255", accept, addresses, names, rows));
    Found f;
    // addresses and names are parallel arrays: names[i] is the model of addresses[i].
    EXPECT_EQ(addresses.GetSize(), names.GetSize());
    for (INT_PTR i = 0; i < addresses.GetSize(); ++i) {
        EXPECT_EQ(f.models.count(addresses[i].str()), 0u) << "accepted twice: " << addresses[i].str();
        f.models[addresses[i].str()] = names[i].str();
    }
    for (const PrinterRow& r : rows) {
        // nPrinter is an index into addresses, so each row can be traced to the printer that
        // answered it.
        EXPECT_GE(r.nPrinter, 0);
        EXPECT_LT(r.nPrinter, (int)addresses.GetSize());
        f.rows[addresses[r.nPrinter].str()].insert(r.strRegistration.str());
    }
    return f;
}

} // namespace

TEST(PrinterQuery, AnswersAddressesAndBroadcasts)
{
    // Each case is a raw answer, the item asked for, whether parsing should succeed and the value
    // expected. The two-digit length field sets how many characters are taken, so
    // "<08><0101010099>" yields "01010100".
    struct AnswerCase {
        const char* text;
        const char* item;
        bool ok;
        const char* value;
    } answers[] = {
        {"<QZ><FETHA><SRNUM><08><01010100>", "SRNUM", true, "01010100"},
        {"<QZ><FETHA><SRNUM><08><0101010099>", "SRNUM", true, "01010100"},  // trailing text ignored
        {"<QZ><FETHA><MATRF>< 5>>ABCDE", "MATRF", true, "ABCDE"},           // a blank before the digit
        {"<QZ><FETHA><SRNUM><00><01010100>", "SRNUM", true, ""},           // length 0
        {"<QZ><FETHA><SRNUM><xx><01010100>", "SRNUM", true, ""},           // no digit
        {"<QZ><FETHA><SRNUM>", "SRNUM", true, ""},                          // nothing after the head
        {"<QZ><FETHA><SRNUM><08><0101>", "SRNUM", false, ""},              // value cut at the end
        {"<QZ><FETHA><SRNUM><99><0101>", "SRNUM", false, ""},
        {"<qz><fetha><srnum><08><01010100>", "SRNUM", false, ""},          // lower-case head
        {"<QZ><FETHQ><SRNUM><08><01010100>", "SRNUM", false, ""},          // a query, not an answer
        {"<QZ><FETHA><MATRF><08><01010100>", "SRNUM", false, ""},          // another item
        {"<QZ><FETHA><SRNU", "SRNUM", false, ""},
        {"", "FREES", false, ""},
    };
    for (const AnswerCase& c : answers) {
        SCOPED_TRACE(c.text);
        // The value starts as "unchanged" and is compared only on success. What a failed parse
        // leaves in it is not checked.
        CString value("unchanged");
        ASSERT_EQ(ParsePrinterAnswer(c.text, c.item, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }

    struct IpCase {
        const char* text;
        DWORD value;
    } ips[] = {
        {"192.168.1.10", 0xC0A8010Au},
        {"127.0.0.1", 0x7F000001u},
        {"0.0.0.0", 0},
        {"10.1", 0x0A010000u},          // missing groups count as 0
        {"1.256.0.0", 0x02000000u},     // a group above 255 spills over
        {"", 0},
    };
    for (const IpCase& c : ips) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIpAddress(c.text), c.value);
    }
    EXPECT_EQ(FormatIpAddress(0xC0A8010Au), "192.168.1.10");
    EXPECT_EQ(FormatIpAddress(0xFFFFFFFFu), "255.255.255.255");

    struct BroadcastCase {
        const char* address;
        const char* mask;
        const char* broadcast;
    } broadcasts[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.255"},
        {"0.0.0.0", "0.0.0.0", "255.255.255.255"},
        {"127.0.0.1", "255.0.0.0", "127.255.255.255"},
        {"10.20.30.40", "255.255.240.0", "10.20.31.255"},
    };
    for (const BroadcastCase& c : broadcasts)
        EXPECT_EQ(MakeBroadcastAddress(c.address, c.mask), c.broadcast) << c.address << " / " << c.mask;
}

TEST(PrinterQuery, DiscoveryKeepsAcceptedPrintersWithThreeRowsEach)
{
    PrinterSim sim;
    // Seven printers are started. The five that follow the first two are each kept out of the
    // result, by an unknown code or by a faulty SRNUM answer.
    sim.printers = {
        Printer("127.0.0.2", "01010100", "REG-A"),
        Printer("127.0.0.3", "08010100", "REG-B"),
        Printer("127.0.0.4", "99990000", "REG-C"),   // a code the catalogue does not know
        Printer("127.0.0.5", "01010100", "REG-D"),   // answers SRNUM in lower case
        Printer("127.0.0.6", "01010100", "REG-E"),   // never answers SRNUM
        Printer("127.0.0.7", "01010100", "REG-F"),   // SRNUM shorter than its length says
        Printer("127.0.0.8", "01010100", "REG-G"),   // SRNUM too large for the answer buffer
    };
    sim.printers[3].mode["SRNUM"] = "lower";
    sim.printers[4].silent = {"SRNUM"};
    sim.printers[5].mode["SRNUM"] = "short";
    sim.printers[6].mode["SRNUM"] = "oversized";
    ASSERT_TRUE(sim.Start());

    Found open = Discover("");
    EXPECT_EQ(open.models.size(), 2u);
    EXPECT_EQ(open.models["127.0.0.2"], "RP-100 Desk");
    EXPECT_EQ(open.models["127.0.0.3"], "RP-100 Desk LAN");
    EXPECT_EQ(open.rows.size(), 2u);
    EXPECT_EQ(open.rows["127.0.0.2"], (std::multiset<std::string>{"REG-A", "REG-A", "REG-A"}));
    EXPECT_EQ(open.rows["127.0.0.3"], (std::multiset<std::string>{"REG-B", "REG-B", "REG-B"}));

    // Save mode with 0101-0100 keeps only 127.0.0.2. Serial 08010100 maps to another model and
    // drops out.
    Found save = Discover("0101-0100");
    EXPECT_EQ(save.models.size(), 1u);
    EXPECT_EQ(save.models.count("127.0.0.2"), 1u);
    EXPECT_EQ(save.rows["127.0.0.2"].size(), 3u);
}

TEST(PrinterQuery, EightPrintersAreAllFound)
{
    PrinterSim sim;
    for (int i = 2; i <= 9; ++i) {
        std::string addr = "127.0.0." + std::to_string(i);
        sim.printers.push_back(Printer(addr.c_str(), "01010100", ("REG-" + std::to_string(i)).c_str()));
    }
    ASSERT_TRUE(sim.Start());
    Found f = Discover("");
    EXPECT_EQ(f.models.size(), 8u);
    for (auto& [addr, regs] : f.rows)
        EXPECT_EQ(regs.size(), 3u) << addr;
    EXPECT_EQ(f.rows.size(), 8u);
}

TEST(PrinterQuery, FreeSpaceComesOnlyFromThePrinterAsked)
{
    PrinterSim sim;
    sim.printers = {Printer("127.0.0.2", "01010100", "REG-A"), Printer("127.0.0.3", "01010100", "REG-B"),
                    Printer("127.0.0.4", "01010100", "REG-C"), Printer("127.0.0.5", "01010100", "REG-D")};
    sim.printers[0].frees = "5242880";
    sim.printers[1].frees = "7000000";
    sim.printers[1].answerFrom = "127.0.0.9";  // its answers come from another host
    sim.printers[2].frees = "123456";
    // The 8500 ms delay still falls within the query's wait, so 123456 is returned.
    sim.printers[2].delayMs = 8500;            // answers late, but within the wait
    // A value that is not a number still counts as an answer and yields 0 bytes.
    sim.printers[3].frees = "not a number";
    ASSERT_TRUE(sim.Start());

    DWORD bytes = 0;
    EXPECT_TRUE(QueryPrinterFreeSpace("127.0.0.2", bytes));
    EXPECT_EQ(bytes, 5242880u);
    // Each query returns only the value of the printer it addressed, even though four printers are
    // answering on the same loopback network.
    EXPECT_TRUE(QueryPrinterFreeSpace("127.0.0.5", bytes));
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(QueryPrinterFreeSpace("127.0.0.4", bytes));
    EXPECT_EQ(bytes, 123456u);
    bytes = 42;
    EXPECT_FALSE(QueryPrinterFreeSpace("127.0.0.3", bytes));
    EXPECT_EQ(bytes, 42u);
}

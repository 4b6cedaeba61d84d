// The printer query protocol under a hostile host on the segment.
#include "PrinterQuery.h"
#include "printersim.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(PrinterQueryFlood, LargeDatagramsDoNotCrowdOutThePrintersAnswers)
{
    // Three printers answer a little after a host that sends 200 datagrams
    // of 2000 bytes for each query (600 per phase).
    PrinterSim sim;
    for (int i = 2; i <= 4; ++i) {
        SimPrinter p;
        p.address = "127.0.0." + std::to_string(i);
        p.serial = "0A010100";
        p.matrf = "REG-" + std::to_string(i);
        p.delayMs = 50;
        sim.printers.push_back(p);
    }
    SimPrinter flood;
    flood.address = "127.0.0.9";
    flood.serial = "0A010100";
    flood.matrf = "FLOOD";
    flood.mode = {{"SRNUM", "oversized"}, {"MATRF", "oversized"}};
    flood.answersPerQuery = 200;
    sim.printers.push_back(flood);
    ASSERT_TRUE(sim.Start());

    CStringArray addresses, names;
    std::vector<PrinterRow> rows;
    auto accept = [](const CString& code, CString& model) {
        model = "model " + code;
        return code == "0A01-0100";
    };
    ASSERT_TRUE(DiscoverLanPrinters("127.255.255.255", accept, addresses, names, rows));
    std::map<std::string, int> rowsPerPrinter;
    for (const PrinterRow& r : rows)
        ++rowsPerPrinter[addresses[r.nPrinter].str()];
    EXPECT_EQ(rowsPerPrinter, (std::map<std::string, int>{{"127.0.0.2", 3}, {"127.0.0.3", 3}, {"127.0.0.4", 3}}));
}

#include "DbSchema.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Tables with the same layout share a macro. The name is pasted into the literal, so each
// expansion is one complete create statement; a lookup table pairs a Description with the number
// kept in Value.
#define LOOKUP_TABLE(name) \
    "create table " name " (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Value INTEGER, " \
    "Applicability INTEGER, Taxation INTEGER);"
// The option rows below put a lookup table's name in TabValue, except the "#1 999" text on
// OptWorking row 18, and in IdValue an Id within that table's rows. For example, "_HeaderLinesNr"
// takes IdValue 5 of its six rows.
#define OPTION_TABLE(name) \
    "create table " name " (Id INTEGER PRIMARY KEY, Description VARCHAR(22), TabValue VARCHAR(18), " \
    "IdValue INTEGER, Applicability INTEGER, Taxation INTEGER);"
// Header2 and HeaderInt use this layout but get no rows here. A line inserted later without those
// columns takes the defaults: not italic, not bold, size 1 by 1.
#define HEADER_TABLE(name) \
    "create table " name " (Id INTEGER PRIMARY KEY, Description VARCHAR(44), Italic BOOLEAN default 0, " \
    "Bold BOOLEAN default 0, Chars42 BOOLEAN default 0, SizeY INTEGER default 1, SizeX INTEGER default 1);"

// The name and create statement of each table, in the order FillDatabase creates them and
// TableNames lists them. SQLite accepts a references clause naming a table that is created later,
// as Agreement does with Company.
const std::vector<PrinterTableDef> kTables = {
    {"Agreement",
     "create table Agreement (Id INTEGER PRIMARY KEY, Description VARCHAR(28), IdCompany INTEGER NOT NULL "
     "references Company(Id), Value INTEGER);"},
    {"Company",
     "create table Company (Id INTEGER PRIMARY KEY, Description VARCHAR(34), Address1 VARCHAR(34), "
     "Address2 VARCHAR(34), TaxNumber VARCHAR(42), Discount INTEGER);"},
    {"Customer",
     "create table Customer (Id INTEGER PRIMARY KEY, Description VARCHAR(34), Address1 VARCHAR(34), "
     "Address2 VARCHAR(34), TaxNumber VARCHAR(42), IdTax INTEGER NOT NULL references Tax(Id), "
     "MaxBalance INTEGER, Address3 VARCHAR(34), TaxNumber2 VARCHAR(42));"},
    // The closing comment names the two columns that format version 7 adds.
    {"Department",
     "create table Department (Id INTEGER PRIMARY KEY, Description VARCHAR(44), PriceLevel1 INTEGER default 0, "
     "PriceLevel2 INTEGER default 0, PriceLevel3 INTEGER default 0, MinPrice INTEGER default 0, "
     "MaxPrice INTEGER default 0, IdUnit INTEGER NOT NULL references Unit(Id), IdTax INTEGER NOT NULL "
     "references Tax(Id), IdDeptGroup INTEGER NOT NULL references DeptGroup(Id), IdRemotePrinter INTEGER "
     "references RemotePrinter(Id), Discountable BOOLEAN default 1, QuantityRequired BOOLEAN default 0, "
     "FixedPriceMenu BOOLEAN default 0, SingleItem BOOLEAN default 0, Descriptive BOOLEAN default 0, "
     "IdTax2 INTEGER NOT NULL references Tax(Id), IdTax3 INTEGER NOT NULL references Tax(Id)"
     "/*DATABASE 7, Service BOOLEAN default 0, AvailablePieces INTEGER default 999999*/);"},
    {"DeptGroup", "create table DeptGroup (Id INTEGER PRIMARY KEY, Description VARCHAR(28));"},
    {"Header2", HEADER_TABLE("Header2")},
    {"HeaderInt", HEADER_TABLE("HeaderInt")},
    {"Modifier",
     "create table Modifier (Id INTEGER PRIMARY KEY, Description VARCHAR(28), Value INTEGER, MaxValue INTEGER, "
     "IncAmount BOOLEAN, Percentage BOOLEAN, ForceSubtotal BOOLEAN, ManualInput BOOLEAN, "
     "ManagerKeyRequired BOOLEAN, Recurrent BOOLEAN);"},
    {"Operator",
     "create table Operator (Id INTEGER PRIMARY KEY, Description VARCHAR(28), Password INTEGER, "
     "CashDrawer INTEGER, PrintDetails BOOLEAN);"},
    {"OptDisplaying", OPTION_TABLE("OptDisplaying")},
    {"OptPrintingExt", OPTION_TABLE("OptPrintingExt")},
    {"OptPrintingInt", OPTION_TABLE("OptPrintingInt")},
    {"OptWorking", OPTION_TABLE("OptWorking")},
    {"Payment",
     "create table Payment (Id INTEGER PRIMARY KEY, Description VARCHAR(28), Currency VARCHAR(4) default 'EUR', "
     "Exchange FLOAT default 1.0, MaxAmount INTEGER, MaxChange INTEGER, IdRounding INTEGER NOT NULL "
     "references Rounding(Id), ExtConfirmation BOOLEAN default 0, OpenCashDrawer BOOLEAN default 0, "
     "UpdateCashInDrawer BOOLEAN default 1, UpdateCorrespondingNotTaken BOOLEAN default 0, "
     "AllowChangeCalculation BOOLEAN default 1, AlreadyTaken BOOLEAN default 0, Credit BOOLEAN default 0, "
     "Agreement BOOLEAN default 0, ManagerKeyRequired BOOLEAN default 0, SubtotalRequired BOOLEAN default 0, "
     "AllowNegativeTransaction BOOLEAN default 0, AllowMixedPayment BOOLEAN default 1, Promotion INTEGER);"},
    {"Plu",
     "create table Plu (Id INTEGER PRIMARY KEY, Description VARCHAR(44), PriceLevel1 INTEGER default 0, "
     "PriceLevel2 INTEGER default 0, PriceLevel3 INTEGER default 0, IdDepartment INTEGER NOT NULL "
     "references Department(Id), SingleItem BOOLEAN default 0, Descriptive BOOLEAN default 0);"},
    {"ProEmail",
     "create table ProEmail (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Text VARCHAR(42), "
     "Applicability INTEGER, Taxation INTEGER);"},
    {"ProNetAddress",
     "create table ProNetAddress (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Address VARCHAR(16), "
     "Applicability INTEGER, Taxation INTEGER);"},
    {"ProPrinterName",
     "create table ProPrinterName (Id INTEGER PRIMARY KEY, Description VARCHAR(22), Applicability INTEGER, "
     "Taxation INTEGER);"},
    {"ProSMTPServer",
     "create table ProSMTPServer (Id INTEGER PRIMARY KEY, Description VARCHAR(22), SMTP_Server_Address "
     "VARCHAR(42), Printer_Email VARCHAR(42), SMTP_Server_Port INTEGER default 26, Applicability INTEGER, "
     "Taxation INTEGER);"},
    {"ProUDPClient",
     "create table ProUDPClient (Id INTEGER PRIMARY KEY, Description VARCHAR(22), UDP_ClPort INTEGER, "
     "UDP_Client_Address VARCHAR(16), Server_Name VARCHAR(42), Applicability INTEGER, Taxation INTEGER);"},
    {"ProUDPServer",
     "create table ProUDPServer (Id INTEGER PRIMARY KEY, Description VARCHAR(22), UDP_RxSvPort INTEGER "
     "default 15021, UDP_TxSvPort INTEGER default 0, ReplyMode INTEGER default 0, UDP_Server_Address "
     "VARCHAR(16), UDP_Server_Name VARCHAR(42), Applicability INTEGER, Taxation INTEGER);"},
    {"ProZeroingSequence",
     "create table ProZeroingSequence (Id INTEGER PRIMARY KEY, Description VARCHAR(22), EnableZeroing "
     "BOOLEAN default 1, Applicability INTEGER, Taxation INTEGER);"},
    {"RemotePrinter", "create table RemotePrinter (Id INTEGER PRIMARY KEY, Description VARCHAR(28));"},
    {"Rounding", "create table Rounding (Id INTEGER PRIMARY KEY, Description VARCHAR(28), Value INTEGER);"},
    {"TableNames", "create table TableNames (name text);"},
    {"Tax",
     "create table Tax (Id INTEGER PRIMARY KEY, Description VARCHAR(28), Rate INTEGER, IdTaxGroup INTEGER "
     "NOT NULL references TaxGroup(Id));"},
    {"TaxGroup", "create table TaxGroup (Id INTEGER PRIMARY KEY, Description VARCHAR(28));"},
    {"Unit", "create table Unit (Id INTEGER PRIMARY KEY, Description VARCHAR(4));"},
    {"_Boolean", LOOKUP_TABLE("_Boolean")},
    {"_CDVoltage", LOOKUP_TABLE("_CDVoltage")},
    {"_Com0", LOOKUP_TABLE("_Com0")},
    {"_Com1", LOOKUP_TABLE("_Com1")},
    {"_Com2", LOOKUP_TABLE("_Com2")},
    {"_Com3", LOOKUP_TABLE("_Com3")},
    {"_Com4", LOOKUP_TABLE("_Com4")},
    {"_Com5", LOOKUP_TABLE("_Com5")},
    {"_Vornel", "create table _Vornel (Id INTEGER PRIMARY KEY, Value INTEGER);"},
    {"_Header2LinesNr", LOOKUP_TABLE("_Header2LinesNr")},
    {"_HeaderLinesNr", LOOKUP_TABLE("_HeaderLinesNr")},
    {"_HeaderType", LOOKUP_TABLE("_HeaderType")},
    {"_JournalMode", LOOKUP_TABLE("_JournalMode")},
    {"_OperatorMode", LOOKUP_TABLE("_OperatorMode")},
    {"_PrintDensity", LOOKUP_TABLE("_PrintDensity")},
    {"_PrintSize", LOOKUP_TABLE("_PrintSize")},
    {"_PrintSpeed", LOOKUP_TABLE("_PrintSpeed")},
    {"_Protocol", LOOKUP_TABLE("_Protocol")},
    {"_ProtocolBaudRate", LOOKUP_TABLE("_ProtocolBaudRate")},
    {"_Visibility",
     "create table _Visibility (Id INTEGER PRIMARY KEY, TableList VARCHAR(22), Applicability INTEGER, "
     "Taxation INTEGER);"},
};

// Masks of every model and every taxation variant.
#define ALL_MODELS 65535
// 65535 has all 16 low bits set and 1023 has all 10 low bits set, so a row with these masks has
// every bit position of its column set.
#define ALL_TAXATIONS 1023
// Masks of the network settings.
#define NET_MODELS 21192
#define NET_TAXATIONS 511

// The printer's own network address in a new database, with the gateway and SMTP
// server in its network (mask 255.255.240.0).
const char kDefaultLocalIp[] = "192.168.16.100";
const char kDefaultGateway[] = "192.168.16.1";
const char kDefaultSmtpServer[] = "192.168.16.2";
const char kDefaultPrinterEmail[] = "stampante@vornel.example";

// The fields follow the column order of LOOKUP_TABLE. Insert names no columns, so the values must
// come in that exact order.
struct LookupRow {
    int id;
    const char* description;
    int value;
    int applicability;
    int taxation;
};

// The name must equal a kTables name exactly; GetPrinterRowStatements finds the rows with strcmp.
struct LookupTable {
    const char* name;
    std::vector<LookupRow> rows;
};

// _Com3 has no rows, and GetPrinterFilledTables does not list it. Rows whose Applicability is 0,
// such as the barcode rows of _Com0, are still inserted as written.
const std::vector<LookupTable> kLookupRows = {
    {"_Boolean", {{1, "SI", 1, ALL_MODELS, ALL_TAXATIONS}, {2, "NO", 0, ALL_MODELS, ALL_TAXATIONS}}},
    {"_CDVoltage",
     {{1, "6 V", 1, ALL_MODELS, ALL_TAXATIONS},
      {2, "12 V", 2, ALL_MODELS, ALL_TAXATIONS},
      {3, "18 V", 3, ALL_MODELS, ALL_TAXATIONS},
      {4, "24 V", 4, ALL_MODELS, ALL_TAXATIONS}}},
    {"_Com0",
     {{1, "NESSUN DISPOSITIVO", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "TASTIERA", 1, 24755, ALL_TAXATIONS},
      {3, "LETT. BARCODE", 1024, 0, ALL_TAXATIONS},
      {4, "TAST. + LETT.BARCODE", 1025, 0, ALL_TAXATIONS}}},
    {"_Com1",
     {{1, "NESSUN DISPOSITIVO", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "TASTIERA", 1, 0, ALL_TAXATIONS},
      {3, "DISPLAY OPERATORE", 2, 24755, ALL_TAXATIONS},
      {4, "DISPLAY CLIENTE", 4, 24755, ALL_TAXATIONS},
      {5, "TAST. + DISP. OPER.", 3, 24755, ALL_TAXATIONS},
      {6, "TAST. + DISP. CLI.", 5, 24755, ALL_TAXATIONS},
      {7, "TAST.+DISP. OPER/CLI", 7, 24755, ALL_TAXATIONS},
      {8, "LETT. BARCODE", 1024, 4940, ALL_TAXATIONS},
      {9, "CONTROLLO DA PC", 2048, 4988, ALL_TAXATIONS},
      {10, "STAMPANTE ESTERNA", 4096, 0, ALL_TAXATIONS},
      {11, "TERMINALE EFT", 8192, 4988, ALL_TAXATIONS}}},
    {"_Com2",
     {{1, "NESSUN DISPOSITIVO", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "LETT. BARCODE", 1024, 29695, ALL_TAXATIONS},
      {3, "CONTROLLO DA PC", 2048, 29695, ALL_TAXATIONS},
      {4, "STAMPANTE ESTERNA", 4096, 0, ALL_TAXATIONS},
      {5, "TERMINALE EFT", 8192, 30719, ALL_TAXATIONS},
      {6, "BILANCIA", 16384, 30671, 96}}},
    {"_Com3", {}},
    {"_Com4",
     {{1, "NESSUN DISPOSITIVO", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "CONTROLLO DA PC", 2048, 29695, ALL_TAXATIONS}}},
    {"_Com5",
     {{1, "NESSUN DISPOSITIVO", 0, NET_MODELS, NET_TAXATIONS},
      {2, "CONTROLLO DA PC", 2048, NET_MODELS, NET_TAXATIONS}}},
    {"_Header2LinesNr",
     {{1, "1", 1, ALL_MODELS, 1014},
      {2, "2", 2, ALL_MODELS, 1014},
      {3, "3", 3, ALL_MODELS, 1014},
      {4, "4", 4, ALL_MODELS, 1014},
      {5, "5", 5, ALL_MODELS, 1014},
      {6, "6", 6, ALL_MODELS, 1014},
      {7, "7", 7, ALL_MODELS, 1014},
      {8, "8", 8, ALL_MODELS, 1014},
      {9, "9", 9, ALL_MODELS, 1014}}},
    {"_HeaderLinesNr",
     {{1, "1", 1, ALL_MODELS, 1015},
      {2, "2", 2, ALL_MODELS, 1015},
      {3, "3", 3, ALL_MODELS, ALL_TAXATIONS},
      {4, "4", 4, ALL_MODELS, ALL_TAXATIONS},
      {5, "5", 5, ALL_MODELS, ALL_TAXATIONS},
      {6, "6", 6, ALL_MODELS, ALL_TAXATIONS}}},
    {"_HeaderType",
     {{1, "TESTO", 1, ALL_MODELS, ALL_TAXATIONS},
      {2, "GRAFICA", 2, ALL_MODELS, 1015},
      {3, "GRAFICA + TESTO", 3, ALL_MODELS, ALL_TAXATIONS}}},
    {"_JournalMode",
     {{1, "A SOSTITUZIONE", 1, ALL_MODELS, 1},
      {2, "A SOVRASCRITTURA", 2, ALL_MODELS, 1}}},
    {"_OperatorMode",
     {{1, "FACOLTATIVO", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "A SING. SCONTRINO", 1, ALL_MODELS, ALL_TAXATIONS},
      {3, "A TURNO", 2, ALL_MODELS, ALL_TAXATIONS}}},
    {"_PrintDensity",
     {{1, "-50%", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "-37,5%", 1, ALL_MODELS, ALL_TAXATIONS},
      {3, "-25%", 2, ALL_MODELS, ALL_TAXATIONS},
      {4, "-12,5%", 3, ALL_MODELS, ALL_TAXATIONS},
      {5, "DEFAULT", 4, ALL_MODELS, ALL_TAXATIONS},
      {6, "+12,5%", 5, ALL_MODELS, ALL_TAXATIONS},
      {7, "+25%", 6, ALL_MODELS, ALL_TAXATIONS},
      {8, "+37,5%", 7, ALL_MODELS, ALL_TAXATIONS},
      {9, "+50%", 8, ALL_MODELS, ALL_TAXATIONS}}},
    {"_PrintSize",
     {{1, "60 mm", 1, 16, ALL_TAXATIONS},
      {2, "70 mm", 2, 16, ALL_TAXATIONS}}},
    {"_PrintSpeed",
     {{1, "BASSA", 0, ALL_MODELS, ALL_TAXATIONS},
      {2, "NORMALE", 1, ALL_MODELS, ALL_TAXATIONS},
      {3, "ALTA", 2, ALL_MODELS, ALL_TAXATIONS}}},
    {"_Protocol",
     {{1, "VORNEL", 1, ALL_MODELS, ALL_TAXATIONS},
      {2, "VORNEL DLL", 2, ALL_MODELS, ALL_TAXATIONS},
      {3, "XON/XOFF", 3, 65503, ALL_TAXATIONS},
      {4, "XON/XOFF NO ECHO", 4, 65503, ALL_TAXATIONS},
      {5, "XML", 5, 0, ALL_TAXATIONS}}},
    {"_ProtocolBaudRate",
     {{1, "9600bps", 1, ALL_MODELS, ALL_TAXATIONS},
      {2, "19200bps", 2, ALL_MODELS, ALL_TAXATIONS},
      {3, "38400bps", 3, ALL_MODELS, ALL_TAXATIONS},
      {4, "57600bps", 4, ALL_MODELS, ALL_TAXATIONS},
      {5, "115200bps", 5, 0, ALL_TAXATIONS}}},
};

// An option row; an IdValue of kFromSettings is computed from the new-database settings.
constexpr int kFromSettings = -1;

// The fields follow OPTION_TABLE's column order, which Insert relies on. An idValue of
// kFromSettings is replaced before the insert.
struct OptionRow {
    int id;
    const char* description;
    const char* tabValue;
    int idValue;
    int applicability;
    int taxation;
};

// As with LookupTable, the name is matched exactly against the table being filled.
struct OptionTable {
    const char* name;
    std::vector<OptionRow> rows;
};

// Five labels carry a backquote where the printer has no accented letter.
const std::vector<OptionTable> kOptionRows = {
    {"OptDisplaying",
     {{1, "VISUALIZZA RESTO", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {2, "VISUALIZZA SALDO", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {3, "MESS. SCORREVOLE", "_Boolean", 1, ALL_MODELS, ALL_TAXATIONS},
      {4, "VIS. DESCR. BATTUTE", "_Boolean", 2, 29695, ALL_TAXATIONS}}},
    {"OptPrintingExt", {}},
    {"OptPrintingInt",
     {{1, "TIPO INTESTAZIONE", "_HeaderType", 1, ALL_MODELS, ALL_TAXATIONS},
      {2, "N. RIGHE INTESTAZ.", "_HeaderLinesNr", 5, ALL_MODELS, ALL_TAXATIONS},
      {3, "STAMPA BUFFERIZZATA", "_Boolean", 1, ALL_MODELS, ALL_TAXATIONS},
      {4, "DETT. MOLTIPLICAZ.", "_Boolean", 2, ALL_MODELS, 1015},
      {5, "STAMPA Q.TA` UNIT.", "_Boolean", kFromSettings, ALL_MODELS, 1015},
      {6, "STAMPA TOTALE PEZZI", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {7, "STAMPA LORDO PROG.", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {8, "STAMPA TOT. PRECONTI", "_Boolean", 1, ALL_MODELS, 1022},
      {9, "STAMPA DOC ANNULLATO", "_Boolean", kFromSettings, ALL_MODELS, 1015},
      {10, "DETT. IVA IN CHIUSURA", "_Boolean", 2, ALL_MODELS, 998},
      {11, "DENSITA` DI STAMPA", "_PrintDensity", 6, ALL_MODELS, ALL_TAXATIONS},
      {12, "VELOCITA` DI STAMPA", "_PrintSpeed", 3, ALL_MODELS, ALL_TAXATIONS},
      {13, "DETT.IVA IN SCONTR.", "_Boolean", 2, ALL_MODELS, 797},
      {14, "STAMPA COPIA SCONTR.", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {15, "LARGHEZZA DI STAMPA", "_PrintSize", 2, 16, ALL_TAXATIONS},
      {16, "RIGHE DI CORTESIA", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {17, "TIPO INTESTAZIONE 2", "_HeaderType", 1, ALL_MODELS, 1014},
      {18, "N. RIGHE INTESTAZ. 2", "_Header2LinesNr", 7, ALL_MODELS, 1014},
      {19, "STAMPA SUBTOTALE", "_Boolean", 1, ALL_MODELS, ALL_TAXATIONS}}},
    {"OptWorking",
     {{1, "PREZZI CENTESIMI", "_Boolean", 1, ALL_MODELS, ALL_TAXATIONS},
      {2, "MODALITA` OPERATORE", "_OperatorMode", 1, ALL_MODELS, ALL_TAXATIONS},
      {3, "FATTURAZ. DIFFERITA", "_Boolean", 2, 0, ALL_TAXATIONS},
      {4, "ACCORPAM. ARTICOLI", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {5, "ORDINAM. PER REPARTO", "_Boolean", 2, ALL_MODELS, ALL_TAXATIONS},
      {6, "BEEP SU ART. TROVATO", "_Boolean", 1, 29695, ALL_TAXATIONS},
      {7, "PASSWORD OPERATORE", "_Boolean", 2, ALL_MODELS, 1015},
      {8, "MODAL. APPRENDIMENTO", "_Boolean", 2, ALL_MODELS, 1022},
      {9, "PORTA PS/2", "_Com0", 2, 24755, ALL_TAXATIONS},
      {10, "PORTA COM 1", "_Com1", 4, 29695, ALL_TAXATIONS},
      {11, "PORTA COM 2", "_Com2", kFromSettings, 13263, ALL_TAXATIONS},
      {12, "PORTA USB", "_Com4", kFromSettings, 29695, ALL_TAXATIONS},
      {13, "PROTOCOLLO", "_Protocol", kFromSettings, 29695, ALL_TAXATIONS},
      {14, "BAUD RATE PROTOCOLLO", "_ProtocolBaudRate", kFromSettings, 29695, ALL_TAXATIONS},
      {15, "APERT.AUTOM.CASSETTO", "_Boolean", 1, ALL_MODELS, ALL_TAXATIONS},
      {16, "TENSIONE CASSETTO", "_CDVoltage", 4, ALL_MODELS, ALL_TAXATIONS},
      {17, "TAGLIERINA", "_Boolean", 1, 24731, ALL_TAXATIONS},
      {18, "NUMERO MACCHINA", "#1 999", 1, ALL_MODELS, 797},
      {19, "MODALITA` GIORNALE", "_JournalMode", 1, ALL_MODELS, 1},
      {20, "ABIL.TX FOOTER (XON)", "_Boolean", 2, 29695, ALL_TAXATIONS},
      {21, "PORTA ETH", "_Com5", 1, NET_MODELS, NET_TAXATIONS},
      {22, "ABILITA DHCP", "_Boolean", 2, NET_MODELS, NET_TAXATIONS},
      {23, "ABILITA INVIO E-MAIL", "_Boolean", 2, NET_MODELS, NET_TAXATIONS}}},
};

// The model list position of the printer whose option defaults differ (product code "0701-0100").
constexpr int kModelWithUsbControl = 2;

// The value of an option row that follows the new-database settings.
int OptionValueFromSettings(const char* table, int id, int protocol, int model)
{
    // Only rows marked kFromSettings call this, and those are rows 5 and 9 of OptPrintingInt and
    // rows 11 to 14 of OptWorking, so any table other than OptWorking takes the OptPrintingInt
    // branch. Each result is an Id in the row's TabValue table.
    const bool optWorking = std::strcmp(table, "OptWorking") == 0;
    if (!optWorking) {   // OptPrintingInt
        // Row 5 takes Id 2 with protocol 1 or 2, otherwise Id 1. Row 9 takes Id 1 only with
        // protocol 2.
        if (id == 5)
            return protocol == 1 || protocol == 2 ? 2 : 1;
        return protocol == 2 ? 1 : 2;   // row 9
    }
    // With protocol 1 on model kModelWithUsbControl, COM 2 takes Id 1 and USB takes Id 2. With
    // protocol 1 on any other model they take Ids 3 and 1.
    const bool usbControl = protocol == 1 && model == kModelWithUsbControl;
    switch (id) {
    case 11: return protocol == 0 || usbControl ? 1 : 3;
    case 12: return usbControl ? 2 : 1;
    // Protocol 0 and 1 both map to Id 1, and higher protocols map to the Id of the same number;
    // for example, protocol 3 gives Id 3. The baud row takes Id 2 up to protocol 2 and Id 1 above
    // it.
    case 13: return protocol == 0 || protocol == 1 ? 1 : protocol;
    default: return protocol <= 2 ? 2 : 1;   // row 14
    }
}

// The statement has no column list, so values must match the create statement's column order.
// Table names are pasted unquoted and come only from this file's fixed lists.
CString Insert(const char* table, const CString& values)
{
    return CString("insert into ") + table + " values (" + values + ");";
}

void ModifierRows(std::vector<CString>& out)
{
    struct Row {
        int id;
        const char* description;
        int maxValue, incAmount, percentage, forceSubtotal;
    };
    // IncAmount is 0 on rows 1 to 4 and 1 on rows 5 to 8. Percentage is 1 on Ids 1, 2, 5 and 6,
    // and ForceSubtotal is 1 on every even Id.
    static const Row rows[] = {
        {1, "SC(%) ART.", 10000, 0, 1, 0},     {2, "SC(%) SBTL", 10000, 0, 1, 1},
        {3, "SC(VAL) ART.", 999999999, 0, 0, 0}, {4, "ABBUONO", 999999999, 0, 0, 1},
        {5, "MAGG(%) ART.", 10000, 1, 1, 0},   {6, "MAGG(%) SBTL", 10000, 1, 1, 1},
        {7, "MAGG(VAL) ART.", 999999999, 1, 0, 0}, {8, "MAGG(VAL) SBTL", 999999999, 1, 0, 1},
    };
    for (const Row& r : rows) {
        CString v;
        // Value 0, ManualInput 1, ManagerKeyRequired 0, Recurrent 1.
        v.Format("%d, %s, 0, %d, %d, %d, %d, 1, 0, 1", r.id, SqlQuote(r.description).GetString(), r.maxValue,
                 r.incAmount, r.percentage, r.forceSubtotal);
        out.push_back(Insert("Modifier", v));
    }
}

void PaymentRows(std::vector<CString>& out)
{
    struct Row {
        int id;
        const char* description;
        int extConfirmation, openCashDrawer, updateCashInDrawer, updateCorrespondingNotTaken, credit;
    };
    static const Row named[] = {
        {1, "CONTANTI", 0, 1, 1, 0, 0},
        {2, "ASSEGNI", 0, 1, 0, 0, 0},
        {3, "CARTA ELETTRONICA", 1, 1, 0, 0, 0},
        {4, "PAGAMENTO GENERICO", 1, 1, 0, 0, 0},
        {5, "PAGAMENTO BUONO PASTO", 0, 0, 0, 1, 0},
        {6, "SOSPESO", 0, 0, 0, 1, 0},
        {7, "CREDITO", 0, 0, 0, 1, 1},
    };
    // The seven named rows come first, then Ids 8 to 20 with the CONTANTI flags, then row 21.
    std::vector<Row> rows(std::begin(named), std::end(named));
    std::vector<CString> numbered;   // 'PAGAMENTO 08' to 'PAGAMENTO 20'
    // Each numbered Row keeps a pointer into a string of numbered. With the capacity fixed
    // beforehand, the 13 push_backs never reallocate, so those pointers stay valid until the rows
    // are formatted.
    numbered.reserve(13);
    for (int id = 8; id <= 20; ++id) {
        CString name;
        name.Format("PAGAMENTO %02d", id);
        numbered.push_back(name);
        rows.push_back({id, numbered.back(), 0, 1, 1, 0, 0});
    }
    rows.push_back({21, "BUONO PASTO GENERICO", 0, 0, 0, 1, 0});
    for (const Row& r : rows) {
        // Currency 'EUR', Exchange 1.0, MaxAmount and MaxChange 999999999, IdRounding 1,
        // AllowChangeCalculation 1, AlreadyTaken 0, then Agreement, ManagerKeyRequired,
        // SubtotalRequired, AllowNegativeTransaction 0, AllowMixedPayment 1, Promotion 0.
        CString v;
        // The format fills all 20 Payment columns. IdRounding 1 is the Id that RoundingRows gives
        // to "0,01".
        v.Format("%d, %s, 'EUR', 1.0, 999999999, 999999999, 1, %d, %d, %d, %d, 1, 0, %d, 0, 0, 0, 0, 1, 0", r.id,
                 SqlQuote(r.description).GetString(), r.extConfirmation, r.openCashDrawer, r.updateCashInDrawer,
                 r.updateCorrespondingNotTaken, r.credit);
        out.push_back(Insert("Payment", v));
    }
}

void RoundingRows(std::vector<CString>& out)
{
    static const struct {
        const char* description;
        int value;
    } rows[] = {{"0,01", 1}, {"0,02", 2}, {"0,05", 5}, {"0,1", 10}, {"0,2", 20}, {"0,5", 50}, {"1", 100}};
    int id = 1;
    for (const auto& r : rows) {
        CString v;
        v.Format("%d, %s, %d", id++, SqlQuote(r.description).GetString(), r.value);
        out.push_back(Insert("Rounding", v));
    }
}

// Rows of Id, Description, one text value and the network masks.
void TextSettingRows(const char* table, const std::vector<std::pair<const char*, const char*>>& rows,
                     std::vector<CString>& out)
{
    // Ids run from 1 in list order, and every row gets the network masks, whatever its table.
    int id = 1;
    for (const auto& r : rows) {
        CString v;
        v.Format("%d, %s, %s, %d, %d", id++, SqlQuote(r.first).GetString(), SqlQuote(r.second).GetString(),
                 NET_MODELS, NET_TAXATIONS);
        out.push_back(Insert(table, v));
    }
}

void NetworkRows(const char* table, std::vector<CString>& out)
{
    CString v;
    // The email rows all start with empty text, and the address rows with fixed defaults. A Pro
    // table not named below, such as ProPrinterName, gets no statements here.
    if (std::strcmp(table, "ProEmail") == 0) {
        TextSettingRows(table,
                        {{"DESTINATARIO 1", ""}, {"DESTINATARIO 2", ""}, {"DESTINATARIO 3", ""}, {"OGGETTO", ""},
                         {"CORPO E-MAIL RIGA 1", ""}, {"CORPO E-MAIL RIGA 2", ""}, {"CORPO E-MAIL RIGA 3", ""},
                         {"CORPO E-MAIL RIGA 4", ""}, {"CORPO E-MAIL RIGA 5", ""}, {"ALLEGATI", ""}},
                        out);
    } else if (std::strcmp(table, "ProNetAddress") == 0) {
        TextSettingRows(table,
                        {{"LOCALIP", kDefaultLocalIp}, {"SUBNET", "255.255.240.0"}, {"GATEWAY", kDefaultGateway},
                         {"DNS1", "0.0.0.0"}, {"DNS2", "0.0.0.0"}},
                        out);
    } else if (std::strcmp(table, "ProSMTPServer") == 0) {
        // Column order is Id, Description, server address, printer email, port 26 (the column's
        // own default), then the masks.
        v.Format("1, 'IMPOSTAZ.SERVER SMTP', %s, %s, 26, %d, %d", SqlQuote(kDefaultSmtpServer).GetString(),
                 SqlQuote(kDefaultPrinterEmail).GetString(), NET_MODELS, NET_TAXATIONS);
        out.push_back(Insert(table, v));
    } else if (std::strcmp(table, "ProUDPClient") == 0) {
        // UDP_ClPort is 15022, the client address is the local default, and Server_Name is empty.
        v.Format("1, 'IMPOSTAZ. CLIENT UDP', 15022, %s, '', %d, %d", SqlQuote(kDefaultLocalIp).GetString(),
                 NET_MODELS, NET_TAXATIONS);
        out.push_back(Insert(table, v));
    } else if (std::strcmp(table, "ProUDPServer") == 0) {
        // RxSvPort is 15021, TxSvPort and ReplyMode are 0, and the server address is the local
        // default.
        v.Format("1, 'IMPOSTAZ. SERVER UDP', 15021, 0, 0, %s, '', %d, %d", SqlQuote(kDefaultLocalIp).GetString(),
                 NET_MODELS, NET_TAXATIONS);
        out.push_back(Insert(table, v));
    } else if (std::strcmp(table, "ProZeroingSequence") == 0) {
        static const char* const reports[] = {
            "GIORNALIERO", "FINANZIARIO", "FINANZIARIO STORICO", "FASCIA ORARIA", "FASCIA ORAR. STORICA",
            "REPARTI", "SELETTIVO REPARTI", "REPARTI STORICO", "PLU", "SELETTIVO PLU", "PLU STORICO",
            "OPERATORI", "OPERATORI STORICO", "CLIENTI"};
        int id = 1;
        for (const char* report : reports) {
            // Each zeroing report is enabled and takes ALL_MODELS with taxation 1015, unlike the
            // other Pro tables, which take the network masks.
            v.Format("%d, %s, 1, %d, 1015", id++, SqlQuote(report).GetString(), ALL_MODELS);
            out.push_back(Insert(table, v));
        }
    }
}

// The element and option tables listed in _Visibility, in Id order.
const char* const kVisibilityTables[] = {
    "Agreement", "Company", "Customer", "Department", "DeptGroup", "Header2", "HeaderInt",
    "Modifier", "Operator", "OptDisplaying", "OptPrintingExt", "OptPrintingInt", "OptWorking", "Payment",
    "Plu", "RemotePrinter", "Rounding", "Tax", "TaxGroup", "Unit"};

// Every statement of a new database, in the order they run.
void FillDatabase(CppSQLite3DB& db, const CString& printerName, int protocol, int model)
{
    for (const PrinterTableDef& t : GetPrinterTables())
        db.execDML(t.createStatement);
    db.execDML(GetPrinterVersionStatement());
    for (const char* table : GetPrinterFilledTables()) {
        // ProPrinterName is the only filled table whose row depends on the printer name, so it
        // bypasses GetPrinterRowStatements.
        if (std::strcmp(table, "ProPrinterName") == 0) {
            db.execDML(GetPrinterNameRowStatement(printerName));
        } else {
            for (const CString& sql : GetPrinterRowStatements(table, protocol, model))
                db.execDML(sql);
        }
    }
}

} // namespace

const std::vector<PrinterTableDef>& GetPrinterTables()
{
    return kTables;
}

const char* GetPrinterTableStatement(const char* table)
{
    // A null name, or a name that matches no table exactly (case included), gives nullptr.
    for (const PrinterTableDef& t : kTables)
        if (table && std::strcmp(t.name, table) == 0)
            return t.createStatement;
    return nullptr;
}

CString GetPrinterVersionStatement()
{
    CString s;
    // This sets SQLite's user_version header field, so the format number can be read without a
    // table.
    s.Format("PRAGMA user_version = %d;", kPrinterDbVersion);
    return s;
}

const std::vector<const char*>& GetPrinterFilledTables()
{
    // Only these tables get rows. Agreement, Company, Customer, Department, DeptGroup, Header2,
    // HeaderInt, Operator, OptPrintingExt, Plu, RemotePrinter, Tax, TaxGroup, Unit and _Com3 stay
    // empty.
    static const std::vector<const char*> order = {
        "Modifier", "Payment", "ProEmail", "ProNetAddress", "ProPrinterName", "ProSMTPServer", "ProUDPClient",
        "ProUDPServer", "ProZeroingSequence", "Rounding", "_Boolean", "_CDVoltage", "_Com0", "_Com1", "_Com2",
        "_Com4", "_Com5", "_Vornel", "_Header2LinesNr", "_HeaderLinesNr", "_HeaderType", "_JournalMode",
        "_OperatorMode", "_PrintDensity", "_PrintSize", "_PrintSpeed", "_Protocol", "_ProtocolBaudRate",
        "_Visibility", "OptDisplaying", "OptPrintingInt", "OptWorking", "TableNames"};
    return order;
}

std::vector<CString> GetPrinterRowStatements(const char* table, int protocol, int model)
{
    std::vector<CString> out;
    // A null name gives no statements instead of failing in strcmp.
    if (!table)
        return out;
    CString v;
    if (std::strcmp(table, "Modifier") == 0) {
        ModifierRows(out);
    } else if (std::strcmp(table, "Payment") == 0) {
        PaymentRows(out);
    } else if (std::strcmp(table, "Rounding") == 0) {
        RoundingRows(out);
    } else if (std::strncmp(table, "Pro", 3) == 0) {
        NetworkRows(table, out);
    } else if (std::strcmp(table, "_Visibility") == 0) {
        int id = 1;
        for (const char* name : kVisibilityTables) {
            // One row per table of kVisibilityTables, with Ids 1 to 20 in list order and full
            // masks.
            v.Format("%d, %s, %d, %d", id++, SqlQuote(name).GetString(), ALL_MODELS, ALL_TAXATIONS);
            out.push_back(Insert(table, v));
        }
    } else if (std::strcmp(table, "_Vornel") == 0) {
        int id = 1;
        // The six stored values become rows 1 to 6, in the order GetPrinterCheckValues lists them.
        for (int value : GetPrinterCheckValues()) {
            v.Format("%d, %d", id++, value);
            out.push_back(Insert(table, v));
        }
    } else if (std::strcmp(table, "TableNames") == 0) {
        // One row for each kTables entry, so TableNames lists itself and the empty tables too.
        for (const PrinterTableDef& t : kTables)
            out.push_back(Insert(table, SqlQuote(t.name)));
    } else {
        // A name matches at most one of the two lists; a name found in neither, such as "Plu",
        // gives an empty vector.
        for (const LookupTable& t : kLookupRows) {
            if (std::strcmp(t.name, table) != 0)
                continue;
            for (const LookupRow& r : t.rows) {
                v.Format("%d, %s, %d, %d, %d", r.id, SqlQuote(r.description).GetString(), r.value,
                         r.applicability, r.taxation);
                out.push_back(Insert(table, v));
            }
        }
        for (const OptionTable& t : kOptionRows) {
            if (std::strcmp(t.name, table) != 0)
                continue;
            for (const OptionRow& r : t.rows) {
                // A row marked kFromSettings gets its Id from the protocol and model; every other
                // row keeps its fixed Id.
                int value = r.idValue == kFromSettings ? OptionValueFromSettings(table, r.id, protocol, model)
                                                       : r.idValue;
                v.Format("%d, %s, %s, %d, %d, %d", r.id, SqlQuote(r.description).GetString(),
                         SqlQuote(r.tabValue).GetString(), value, r.applicability, r.taxation);
                out.push_back(Insert(table, v));
            }
        }
    }
    return out;
}

CString GetPrinterNameRowStatement(const CString& printerName)
{
    CString v;
    // The name is quoted by SqlQuote, and the single row gets full masks.
    v.Format("1, %s, %d, %d", SqlQuote(printerName).GetString(), ALL_MODELS, ALL_TAXATIONS);
    return Insert("ProPrinterName", v);
}

const std::vector<int>& GetPrinterCheckValues()
{
    // What ComputePrinterCheckValues gives for the rows above, kept here so that building a
    // database costs no second build to learn them (the schema tests compare the two). They
    // do not depend on the settings: they read only masks.
    static const std::vector<int> values = {8511, 65096, 9412, 65096, 4500, 56904};
    return values;
}

void BuildPrinterDatabase(CppSQLite3DB& db, const CString& printerName, int protocol, int model)
{
    // One savepoint for the whole build: one write to the file instead of one per
    // statement, and it nests inside a transaction the caller may hold.
    db.execDML("savepoint build_printer_database;");
    try {
        FillDatabase(db, printerName, protocol, model);
    } catch (...) {
        // On any failure, the rollback removes every table and row made since the savepoint, and
        // the release then drops the savepoint. Errors from these two statements are swallowed so
        // that the original exception is the one rethrown.
        try {
            db.execDML("rollback to build_printer_database;");
            db.execDML("release build_printer_database;");
        } catch (...) {
        }
        // A bare throw rethrows the caught exception unchanged, whatever its type.
        throw;
    }
    // Releasing keeps the work. Inside a caller's transaction it stays pending until that
    // transaction commits; otherwise it is written at once.
    db.execDML("release build_printer_database;");
}

// ---- the check table -----------------------------------------------------------------------
// The checksum of a mask column (Applicability or Taxation) over a set of tables:
//   each row's value, as 32 binary digits (negative values in two's complement), is
//   split into its upper and lower 16 digits; the row's term is
//       (2 * Id + 1) * (upper + lower),
//   the terms are added as a 32-bit total (wrapping), and the total is folded to 16
//   bits by keeping its value modulo 65536.
// Changing one value by one moves upper + lower by 1, or by 2 when the change carries
// between the halves; the weight is odd, so the term moves by a non-multiple of 65536
// and the checksum always changes.
//
// The check table holds the reference values, rows 1 to 6 (see ComputePrinterCheckValues).
// Databases of format version 2 and below are summed by the rules of their format:
// the tables of later formats are left out, and some tables count only the rows their
// format defined.

namespace {

// Tables that came with format version 3 and later.
const char* const kLaterTables[] = {
    "_OperatorMode", "ProZeroingSequence", "ProPrinterName", "ProEmail", "ProNetAddress", "ProSMTPServer",
    "ProUDPClient", "ProUDPServer", "_Com5", "_Header2LinesNr", "_JournalMode", "_PrintSize"};

// The rows that format version 2 defined, by their last Id.
const struct {
    const char* table;
    // A table listed here counts, in the old sum, only the rows with Id up to this value.
    // OptWorking, for example, counts rows 1 to 18 and leaves out 19 to 23.
    int lastId;
} kOldRowLimits[] = {
    {"OptDisplaying", 3}, {"OptPrintingInt", 14}, {"OptWorking", 18}, {"_Boolean", 2},
    {"_CDVoltage", 4},    {"_Com0", 4},           {"_Com1", 11},      {"_Com2", 5},
    {"_Com4", 2},         {"_HeaderLinesNr", 6},  {"_HeaderType", 3}, {"_PrintDensity", 9},
    {"_PrintSpeed", 3},   {"_Protocol", 4},       {"_ProtocolBaudRate", 4},
};

const char kVisibilityTable[] = "_Visibility";

// The comparison is exact and case-sensitive, like the other name tests here.
bool IsLaterTable(const CString& name)
{
    return std::any_of(std::begin(kLaterTables), std::end(kLaterTables),
                       [&](const char* t) { return name == t; });
}

// A result of 0 means no limit, so the old sum reads every row of that table.
int OldRowLimit(const CString& name)
{
    for (const auto& l : kOldRowLimits)
        if (name == l.table)
            return l.lastId;
    return 0;
}

// The lookup, option and network tables, without the check table and _Visibility.
std::vector<CString> ChecksumTables(const std::vector<CString>& names)
{
    // Names come from the database. Only names starting with "Opt", "Pro" or "_" are kept,
    // case-sensitively, so "OptWorking" stays while "Plu", "TableNames", _Visibility and the check
    // table are dropped.
    std::vector<CString> out;
    for (const CString& n : names) {
        if (n == PRINTER_CHECK_TABLE || n == kVisibilityTable)
            continue;
        if (n.Left(3) == "Opt" || n.Left(3) == "Pro" || n.Left(1) == "_")
            out.push_back(n);
    }
    return out;
}

// The low 32 bits of an integer given as decimal text.
uint32_t Low32(const char* text)
{
    // A null text reads as "" and gives 0. The cast through 64 bits keeps the low 32 bits, so "-1"
    // gives 4294967295.
    return (uint32_t)(uint64_t)std::strtoll(text ? text : "", nullptr, 10);
}

struct ChecksumSum {
    uint32_t total = 0;

    void add(const char* idText, const char* valueText)
    {
        // The value is read as a 64-bit integer and written as 32 binary digits. 65535 gives 16
        // zeros then 16 ones, so upper is 0 and lower is 65535; -1 gives 65535 for both.
        CString bits = MaskBitText((LONGLONG)std::strtoll(valueText ? valueText : "", nullptr, 10));
        uint32_t upper = (uint32_t)BitStringToInt(bits.Left(16));
        uint32_t lower = (uint32_t)BitStringToInt(bits.Right(16));
        // The weight 2 * Id + 1 is always odd. Id 1 with value 65535 gives 3 * 65535 = 196605, and
        // the unsigned total wraps modulo 2^32.
        uint32_t weight = 2u * Low32(idText) + 1u;
        total += weight * (upper + lower);
    }
    // A total of 196605 is 2 * 65536 + 65533, so it folds to 65533.
    int folded() const { return (int)(total % 65536u); }
};

// The checksum of column over tables; old selects the rules of format version 2.
int Checksum(CppSQLite3DB& db, const std::vector<CString>& tables, const char* column, bool old)
{
    ChecksumSum sum;
    for (const CString& table : tables) {
        if (old && IsLaterTable(table))
            continue;
        // The table name comes from the database itself, so it passes through SqlIdent. The column
        // is one of the fixed texts the callers in this file pass.
        CString sql = CString("select Id, ") + column + " from " + SqlIdent(table);
        int limit = old ? OldRowLimit(table) : 0;
        // A where clause is added only in old mode and only for tables with a limit.
        if (limit > 0)
            sql.AppendFormat(" where Id <= %d", limit);
        sql += ";";
        CppSQLite3Query q = db.execQuery(sql);
        for (; !q.eof(); q.nextRow())
            sum.add(q.getStringField(0), q.getStringField(1));
    }
    return sum.folded();
}

} // namespace

CString MaskBitText(LONGLONG value)
{
    // Bit i goes to character 31 - i, so 5 gives 29 zeros then "101". Bits above 31 are dropped,
    // and negative values come out in two's complement.
    const unsigned long long bits = (unsigned long long)value;
    CString text('0', 32);
    for (int i = 0; i < 32; ++i)
        if (bits & (1ull << i))
            text.SetAt(31 - i, '1');
    return text;
}

int BitStringToInt(const CString& bits)
{
    // Digits are read most significant first, so "101" gives 5 and "" gives 0. A character that is
    // not a decimal digit adds 0, and more than 32 digits wrap.
    uint32_t value = 0;
    for (int i = 0; i < bits.GetLength(); ++i) {
        char ch = bits[i];
        value = value * 2u + (ch >= '0' && ch <= '9' ? (uint32_t)(ch - '0') : 0u);
    }
    return (int)value;
}

// The tables are read only when plain, so that a file cannot make the checksums run the
// code of a virtual table or the expressions of generated columns.
PrinterChecksums::PrinterChecksums(CppSQLite3DB& db)
    : m_db(db), m_names(SqlPlainTables(db)), m_tables(ChecksumTables(m_names))
{
}

bool PrinterChecksums::HasTable(const char* name) const
{
    // The test is exact and case-sensitive, and it checks only the names read when this object was
    // built.
    return std::find(m_names.begin(), m_names.end(), CString(name)) != m_names.end();
}

bool PrinterChecksums::HasLaterTable() const
{
    // This reports whether any kLaterTables name is present.
    return std::any_of(m_names.begin(), m_names.end(), IsLaterTable);
}

int PrinterChecksums::Tables(const char* column, bool old) const
{
    // Every call runs the queries again on m_db, so it sees current rows but only the tables
    // listed at construction.
    return Checksum(m_db, m_tables, column, old);
}

int PrinterChecksums::Visibility(const char* column) const
{
    // This gives 0 when _Visibility is not among the names read at construction. It always uses
    // the current rules, since _Visibility is not in kLaterTables.
    return HasTable(kVisibilityTable) ? Checksum(m_db, {kVisibilityTable}, column, false) : 0;
}

std::vector<int> ComputePrinterCheckValues(CppSQLite3DB& db)
{
    // Rows 1 to 6 are: the old Applicability sum, then Visibility Applicability, the current
    // Applicability sum, Visibility Applicability again (rows 2 and 4 are always equal), the
    // Taxation sum, and Visibility Taxation.
    const PrinterChecksums sums(db);
    return {
        sums.Tables("Applicability", true),
        sums.Visibility("Applicability"),
        sums.Tables("Applicability", false),
        sums.Visibility("Applicability"),
        sums.Tables("Taxation", false),
        sums.Visibility("Taxation"),
    };
}

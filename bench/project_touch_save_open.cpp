// project-touch-save-open: a touch keyboard project with every key faced (225 keys: the
// background, the face, three text layers and a symbol each, five panel pictures and the
// three databases) packed into a project archive and unpacked again, against zip and
// unzip on the same files.
#include "stdafx.h"

#include "ProjectArchive.h"
#include "bench.h"

#include <fstream>

namespace {

// A 24-bit bitmap file: a plain face with a few strokes, as a key face looks.
void WriteBitmap(const std::string& path, int w, int h, unsigned seed)
{
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> bits((size_t)stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bits[(size_t)y * stride + x * 3];
            const bool stroke = ((x * 7 + y * 3 + seed) % 29) < 3 && y > h / 4 && y < 3 * h / 4;
            p[0] = stroke ? 0 : (unsigned char)(200 + seed % 50);
            p[1] = stroke ? 0 : (unsigned char)(208 - y % 8);
            p[2] = stroke ? 0 : 212;
        }
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = (unsigned char)(v >> (8 * i));
    };
    put32(2, 54 + (unsigned)bits.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (unsigned)w);
    put32(22, (unsigned)h);
    header[26] = 1;
    header[28] = 24;
    put32(34, (unsigned)bits.size());
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)header, sizeof header);
    out.write((const char*)bits.data(), (std::streamsize)bits.size());
}

} // namespace

int main()
{
    bench::Scratch scratch;
    const std::string work = scratch.file("work"), open = scratch.file("open"), unzipped = scratch.file("unzipped");
    std::filesystem::create_directories(work);
    const std::string structure = work + "/1_temp.db", keyboard = work + "/1_keyboardtemp.db",
                      commands = work + "/1_commandtemp.db";
    CppSQLite3DB structureDb;
    structureDb.open(structure.c_str());
    structureDb.execDML("CREATE TABLE Tasti (Numero INTEGER PRIMARY KEY, Esistenza INTEGER, Molteplicita INTEGER, "
                        "Valore1 BLOB, Valore2 BLOB, Valore3 BLOB, Valore4 BLOB, Valore5 BLOB, Derivata INTEGER)");
    structureDb.execDML("begin;");
    std::vector<std::string> files = {"Struttura.db", "Tastiera.bmp"};
    for (int p = 2; p <= 5; ++p)
        files.push_back("Tastiera" + std::to_string(p) + ".bmp");
    for (int p = 1; p <= 5; ++p)
        WriteBitmap(work + "/" + files[p == 1 ? 1 : p], 755, 558, (unsigned)p);
    for (int n = 1; n <= 225; ++n) {
        const std::string value = "'1_0_0_-36_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_Key " + std::to_string(n) + "'";
        structureDb.execDML(("insert into Tasti values (" + std::to_string(n) + ", 1, 1, " + value + ", " + value +
                             ", " + value + ", '0_13160660', '4_4', " + std::to_string(n) + ");")
                                .c_str());
        const std::pair<const char*, std::pair<int, int>> faces[] = {
            {"Sfondo", {132, 132}}, {"Tasto_", {120, 120}}, {"Testo1_", {88, 43}},
            {"Testo2_", {88, 43}},  {"Testo3_", {88, 43}},  {"Simbolo", {40, 40}}};
        for (const auto& f : faces) {
            const std::string name = f.first + std::to_string(n) + ".bmp";
            WriteBitmap(work + "/" + name, f.second.first, f.second.second, (unsigned)n);
            files.push_back(name);
        }
    }
    structureDb.execDML("commit;");
    for (const std::string* db : {&keyboard, &commands}) {
        CppSQLite3DB d;
        d.open(db->c_str());
        d.execDML("create table Keyboard (Layer INTEGER, Row INTEGER, Col INTEGER, IdCommand INTEGER, Parameter "
                  "INTEGER, PRIMARY KEY(Layer, Row, Col));");
        d.execDML("begin;");
        for (int i = 0; i < 8 * 225; ++i)
            d.execDML(("insert into Keyboard values (" + std::to_string(i / 225) + ", " + std::to_string(i % 225) +
                       ", 1, 5, 0);")
                          .c_str());
        d.execDML("commit;");
    }
    // The reference side zips the same files, the databases under their member names.
    for (const auto& copy : {std::make_pair(structure, "Struttura.db"), std::make_pair(keyboard, "Keyboard.db"),
                             std::make_pair(commands, "Command.db")})
        std::filesystem::copy_file(copy.first, work + "/" + copy.second,
                                   std::filesystem::copy_options::overwrite_existing);
    files.push_back("Keyboard.db");
    files.push_back("Command.db");
    {
        std::ofstream list(scratch.file("list.txt"));
        for (const std::string& f : files)
            list << f << "\n";
    }

    const std::string archive = scratch.file("touch.zip"), theirs = scratch.file("theirs.zip");
    auto ours = [&] {
        if (!PackProjectMembers(archive.c_str(), work.c_str(), structure.c_str(), keyboard.c_str(), commands.c_str(),
                                true, structureDb)) {
            std::fprintf(stderr, "bench: packing failed\n");
            std::exit(1);
        }
        ZipReader zip(archive.c_str());
        for (const std::string& name : zip.Names())
            if (IsUnsafeMemberName(name))
                std::exit(1);
        if (zip.Names().size() != files.size() || !UnpackProjectMembers(zip, (open + "/").c_str())) {
            std::fprintf(stderr, "bench: unpacking failed\n");
            std::exit(1);
        }
    };
    auto reset = [&](const std::string& zip, const std::string& folder) {
        std::filesystem::remove(zip);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    };
    const double t = bench::Best(3, [&] { reset(archive, open); }, ours);
    const double z = bench::Best(3, [&] { reset(theirs, unzipped); }, [&] {
        bench::Run("cd " + bench::Quote(work) + " && zip -q -X " + bench::Quote(theirs) + " -@ < " +
                   bench::Quote(scratch.file("list.txt")));
        bench::Run("unzip -q -o " + bench::Quote(theirs) + " -d " + bench::Quote(unzipped));
    });
    bench::Report("project-touch-save-open", t, "zip+unzip", z, 1.5);
    return 0;
}

// haldur_default_db FILE: writes the set's default printer database, a complete
// database made from the new-database defaults, and checks it before it takes the name.
#include "stdafx.h"

#include "DbValidation.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    // Exit 2 means a wrong command line; the 1s below mean the database could not be made or did
    // not pass its check.
    if (argc != 2) {
        std::fprintf(stderr, "usage: haldur_default_db FILE\n");
        return 2;
    }
    const std::filesystem::path target = argv[1];
    // The database is built under FILE.part and renamed to FILE only after it passes the check, so
    // a failed run leaves nothing under the target name.
    const std::filesystem::path part = target.string() + ".part";
    try {
        std::filesystem::create_directories(target.parent_path());
        // Clears a .part left by an earlier run, so the database is created in an empty file.
        std::filesystem::remove(part);
        CHaldurArmDlg::SetWizardDefaults();
        int stop = 0;
        {
            // db lives only in this block, so its connection is closed before the rename below.
            CppSQLite3DB db;
            db.open(part.c_str());
            CProductTargetFunctions functions;
            functions.CreateDefaultDatabase(db, theApp, {}, &stop);
            const int level = ValidatePrinterDatabase(db);
            const int version = db.execScalar("PRAGMA user_version;");
            // Both the validation level and the user_version must match; if either differs, the
            // run prints both values and exits 1.
            if (level != 5 || version != 6) {
                std::fprintf(stderr, "haldur_default_db: the new database has level %d, version %d\n", level,
                             version);
                return 1;
            }
        }
        std::filesystem::rename(part, target);
    } catch (CppSQLite3Exception& e) {
        std::fprintf(stderr, "haldur_default_db: %s\n", e.errorMessage());
        return 1;
    } catch (std::exception& e) {
        std::fprintf(stderr, "haldur_default_db: %s\n", e.what());
        return 1;
    }
    return 0;
}

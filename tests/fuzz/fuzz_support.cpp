#include "fuzz_support.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void RemoveScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FuzzScratchFolder(), ignored);
}

} // namespace

const std::string& FuzzScratchFolder()
{
    // Every input is written to a file: memory-backed /dev/shm keeps that quick.
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/vornel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    // Registered once the folder's name is made, so it runs before the name is destroyed.
    static const bool cleanup = (std::atexit(RemoveScratchFolder), true);
    (void)cleanup;
    return folder;
}

bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void FuzzStartGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char* argv[] = {arg0, nullptr};
    new QGuiApplication(argc, argv);
}

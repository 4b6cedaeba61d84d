// A keyboard project archive, read and unpacked as an open does: the archive checks an
// open makes, then, for an archive they pass, the project members into a work folder.
#include "stdafx.h"
#include "ProjectArchive.h"

#include "fuzz_support.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// Bounds what one input may write: a member beyond it fails to write instead of
// filling the disk.
constexpr rlim_t kMaxFileBytes = 32u << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kMaxFileBytes, kMaxFileBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string archive = FuzzScratchFolder() + "project.zip";
    static const std::string folder = FuzzScratchFolder() + "work/";
    if (!FuzzWriteFile(archive, data, size))
        return 0;
    std::filesystem::create_directories(folder);
    {
        ZipReader zip(archive.c_str());
        if (ProjectArchiveFault(zip) == 0)
            UnpackProjectMembers(zip, folder.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

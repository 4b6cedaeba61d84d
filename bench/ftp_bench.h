// What the FTP measures share: a loopback FTP server (pyftpdlib) serving a scratch
// folder, a 64 MiB file, and the measure's line for a throughput ratio.
#pragma once

#include "Porthold.h"
#include "bench.h"
#include "helperprocess.h"

#include <fstream>
#include <random>
#include <string>

namespace bench {

constexpr const char* kFtpUser = "bench";
constexpr const char* kFtpPassword = "bench";

struct FtpSetup {
    Scratch scratch;
    HelperProcess server;
    std::string root, local, port;

    FtpSetup()
    {
        root = scratch.file("root");
        local = scratch.file("local");
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(local);
        port = server.Start(VORNEL_FTP_SERVE, {"--root", root, "--user", kFtpUser, "--password", kFtpPassword});
        if (port.empty()) {
            std::fprintf(stderr, "bench: the FTP server did not start\n");
            std::exit(1);
        }
    }
    std::string Url(const std::string& path) const
    {
        return std::string("ftp://") + kFtpUser + ":" + kFtpPassword + "@127.0.0.1:" + port + "/" + path;
    }
    void Login(CPorthold& client) const
    {
        client.Login("127.0.0.1", kFtpUser, kFtpPassword, 1, std::stoi(port), 1, 1, 0);
    }
};

// A file of `bytes` pseudo-random bytes.
inline void MakeFile(const std::string& path, size_t bytes)
{
    std::mt19937_64 gen(42);
    std::ofstream f(path, std::ios::binary);
    std::vector<uint64_t> block(1 << 16);
    for (size_t done = 0; done < bytes; done += block.size() * 8) {
        for (auto& v : block) v = gen();
        f.write(reinterpret_cast<const char*>(block.data()),
                (std::streamsize)std::min(bytes - done, block.size() * 8));
    }
}

// The measure's line for a throughput: ratio = ours over theirs (their time over ours).
inline void ReportThroughput(const char* name, double ours, const char* tool, double theirs, double goal)
{
    std::printf("%s: %.4f s, %s %.4f s, ratio %.2f (goal >= %g)\n", name, ours, tool, theirs, theirs / ours, goal);
    std::fflush(stdout);
}

}  // namespace bench

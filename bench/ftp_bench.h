// What the FTP measures share: a loopback FTP server (pyftpdlib) serving a scratch folder,
// a 64 MiB file, and one whole transfer as a user makes it: connection, login, the file,
// logoff.
#pragma once

#include "Porthold.h"
#include "bench.h"
#include "helperprocess.h"

#include <fcntl.h>
#include <memory>
#include <random>
#include <string>

namespace bench {

constexpr const char* kFtpUser = "bench";
constexpr const char* kFtpPassword = "bench";
constexpr size_t kFtpBytes = 64u << 20;

// The server and its folders. The first-run child is handed the running server's port and
// folders (FtpSetup(args)); the parent starts the server.
struct FtpSetup {
    std::unique_ptr<Scratch> scratch;
    HelperProcess server;
    std::string root, local, port;

    FtpSetup() : scratch(new Scratch)
    {
        root = scratch->file("root");
        local = scratch->file("local");
        PrivateFolder(root);
        PrivateFolder(local);
        port = server.Start(VORNEL_FTP_SERVE, {"--root", root, "--user", kFtpUser, "--password", kFtpPassword});
        if (port.empty())
            Fail("the FTP server did not start");
    }
    explicit FtpSetup(const std::vector<std::string>& firstRunArgs)
    {
        if (firstRunArgs.size() < 4)
            Fail("the first run needs the server's port and folders");
        port = firstRunArgs[1];
        root = firstRunArgs[2];
        local = firstRunArgs[3];
    }
    std::vector<std::string> Args() const { return {port, root, local}; }
    std::string Url(const std::string& path) const
    {
        return std::string("ftp://") + kFtpUser + ":" + kFtpPassword + "@127.0.0.1:" + port + "/" + path;
    }
    // One session of the library, from the connection to the logoff, around `transfer`.
    void Session(const std::function<void(CPorthold&)>& transfer) const
    {
        CPorthold client;
        client.Login("127.0.0.1", kFtpUser, kFtpPassword, 1, std::stoi(port), 1, 1, 0);
        if (!client.m_bLoggedIn)
            Fail("the login to the FTP server failed");
        transfer(client);
        client.Logoff();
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

// Flushes the file at `path` to disk, as the library does with a download before it takes
// its name: the reference's download is timed with this flush.
inline void FlushToDisk(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("cannot open " + path + ": " + std::strerror(errno));
    const bool flushed = fsync(fd) == 0;
    const int err = errno;
    close(fd);
    if (!flushed)
        Fail("cannot flush " + path + ": " + std::strerror(err));
}

// The transferred file is the source, byte for byte.
inline void CheckSame(const std::string& source, const std::string& transferred, const std::string& what)
{
    Check(std::filesystem::exists(transferred), what + ": no file");
    const auto size = std::filesystem::file_size(transferred);
    Check(size == kFtpBytes, what + ": " + std::to_string(size) + " bytes, not " + std::to_string(kFtpBytes));
    std::ifstream a(source, std::ios::binary), b(transferred, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    for (size_t done = 0; done < kFtpBytes; done += x.size()) {
        a.read(x.data(), (std::streamsize)x.size());
        b.read(y.data(), (std::streamsize)y.size());
        Check(a.gcount() == b.gcount() && std::equal(x.begin(), x.begin() + a.gcount(), y.begin()),
              what + ": the bytes differ");
    }
}

}  // namespace bench

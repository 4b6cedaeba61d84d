// ftp-download-64m: a 64 MiB file fetched from a loopback FTP server through CPorthold
// (passive mode, no window), against curl fetching it from the same server.
#include "ftp_bench.h"

int main()
{
    bench::FtpSetup ftp;
    bench::MakeFile(ftp.root + "/big.bin", 64u << 20);
    CPorthold client;
    ftp.Login(client);
    bool stop = false;
    const std::string ours = ftp.local + "/big.bin", theirs = ftp.local + "/curl.bin";
    const double t = bench::Best(
        3, [&] { std::filesystem::remove(ours); },
        [&] { client.Download("big.bin", ftp.local.c_str(), &stop, false, 0, 0); });
    if (std::filesystem::file_size(ours) != (64u << 20)) {
        std::fprintf(stderr, "bench: the download is incomplete\n");
        return 1;
    }
    client.Logoff();
    const double c = bench::Best(
        3, [&] { std::filesystem::remove(theirs); },
        [&] { bench::Run("curl -s --ftp-pasv -o " + bench::Quote(theirs) + " " + bench::Quote(ftp.Url("big.bin"))); });
    bench::ReportThroughput("ftp-download-64m", t, "curl", c, 0.9);
    return 0;
}

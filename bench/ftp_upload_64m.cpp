// ftp-upload-64m: a 64 MiB file sent to a loopback FTP server through CPorthold (passive
// mode, with its progress window, which an upload always shows), against curl sending it
// to the same server.
#include "ftp_bench.h"

int main()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::FtpSetup ftp;
    const std::string file = ftp.local + "/big.bin";
    bench::MakeFile(file, 64u << 20);
    std::filesystem::create_directories(ftp.root + "/ours");
    std::filesystem::create_directories(ftp.root + "/curl");
    CPorthold client;
    ftp.Login(client);
    bool stop = false;
    const double t = bench::Best(
        3, [&] { std::filesystem::remove(ftp.root + "/ours/big.bin"); },
        [&] { client.Upload(file.c_str(), "ours", &stop, false, 0); });
    if (std::filesystem::file_size(ftp.root + "/ours/big.bin") != (64u << 20)) {
        std::fprintf(stderr, "bench: the upload is incomplete\n");
        return 1;
    }
    client.Logoff();
    const double c = bench::Best(
        3, [&] { std::filesystem::remove(ftp.root + "/curl/big.bin"); },
        [&] { bench::Run("curl -s --ftp-pasv -T " + bench::Quote(file) + " " + bench::Quote(ftp.Url("curl/"))); });
    bench::ReportThroughput("ftp-upload-64m", t, "curl", c, 0.9);
    return 0;
}

// ftp-upload-64m: a 64 MiB file sent to a loopback FTP server through CPorthold (passive
// mode, with its progress window, which an upload always shows; connection and login timed),
// against curl sending it to the same server.
#include "ftp_bench.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (bench::IsFirstRun(argc, argv)) {
        const bench::FtpSetup ftp(bench::FirstRunArgs(argc, argv));
        bench::PrivateFolder(ftp.root + "/first");
        bool stop = false;
        const double t = bench::Seconds([&] {
            ftp.Session([&](CPorthold& client) { client.Upload((ftp.local + "/big.bin").c_str(), "first", &stop, false, 0); });
        });
        bench::CheckSame(ftp.local + "/big.bin", ftp.root + "/first/big.bin", "the first upload");
        bench::Tell("seconds", t);
        return 0;
    }
    bench::FtpSetup ftp;
    const std::string file = ftp.local + "/big.bin";
    bench::MakeFile(file, bench::kFtpBytes);
    bench::PrivateFolder(ftp.root + "/ours");
    bench::PrivateFolder(ftp.root + "/curl");
    bool stop = false;
    const bench::Times t = bench::Measure(
        3, [&] { std::filesystem::remove(ftp.root + "/ours/big.bin"); },
        [&] { ftp.Session([&](CPorthold& client) { client.Upload(file.c_str(), "ours", &stop, false, 0); }); },
        [&] { bench::CheckSame(file, ftp.root + "/ours/big.bin", "the upload"); });
    const auto first = bench::FirstRun(ftp.Args());
    const bench::Times c = bench::Measure(
        3, [&] { std::filesystem::remove(ftp.root + "/curl/big.bin"); },
        [&] { bench::Run("curl -s --ftp-pasv -T " + bench::Quote(file) + " " + bench::Quote(ftp.Url("curl/"))); },
        [&] { bench::CheckSame(file, ftp.root + "/curl/big.bin", "curl's upload"); });
    bench::ReportThroughput("ftp-upload-64m", t, first.at("seconds"), "curl", c, 0.9);
    return 0;
}

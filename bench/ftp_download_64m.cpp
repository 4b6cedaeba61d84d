// ftp-download-64m: a 64 MiB file fetched from a loopback FTP server through CPorthold
// (passive mode, no window; connection and login timed), against curl fetching it from the
// same server with its file then flushed to disk, as the library flushes its download before
// the file takes its name.
#include "ftp_bench.h"

int main(int argc, char** argv)
{
    if (bench::IsFirstRun(argc, argv)) {
        const bench::FtpSetup ftp(bench::FirstRunArgs(argc, argv));
        const std::string target = ftp.local + "/first";
        bench::PrivateFolder(target);
        bool stop = false;
        const double t = bench::Seconds([&] {
            ftp.Session([&](CPorthold& client) { client.Download("big.bin", target.c_str(), &stop, false, 0, 0); });
        });
        bench::CheckSame(ftp.root + "/big.bin", target + "/big.bin", "the first download");
        bench::Tell("seconds", t);
        return 0;
    }
    bench::FtpSetup ftp;
    const std::string source = ftp.root + "/big.bin";
    bench::MakeFile(source, bench::kFtpBytes);
    bool stop = false;
    const std::string ours = ftp.local + "/big.bin", theirs = ftp.local + "/curl.bin";
    const bench::Times t = bench::Measure(
        3, [&] { std::filesystem::remove(ours); },
        [&] {
            ftp.Session([&](CPorthold& client) { client.Download("big.bin", ftp.local.c_str(), &stop, false, 0, 0); });
        },
        [&] { bench::CheckSame(source, ours, "the download"); });
    const auto first = bench::FirstRun(ftp.Args());
    const bench::Times c = bench::Measure(
        3, [&] { std::filesystem::remove(theirs); },
        [&] {
            bench::Run("curl -s --ftp-pasv -o " + bench::Quote(theirs) + " " + bench::Quote(ftp.Url("big.bin")));
            bench::FlushToDisk(theirs);
        },
        [&] { bench::CheckSame(source, theirs, "curl's download"); });
    bench::ReportThroughput("ftp-download-64m", t, first.at("seconds"), "curl+fsync", c, 0.9);
    return 0;
}

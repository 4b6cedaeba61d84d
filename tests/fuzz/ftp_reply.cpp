// What an FTP server sends on the control connection (replies, PASV/EPSV and PWD
// answers) and on a listing's data connection (LIST and MLSD lines).
#include "net/ftpengine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    FtpReply reply;
    size_t pos = 0;
    while (pos <= input.size()) {
        size_t eol = input.find('\n', pos);
        if (eol == std::string::npos)
            eol = input.size();
        const std::string line = input.substr(pos, eol - pos);
        pos = eol + 1;

        FtpListEntry entry;
        if (FtpParseListLine(line, entry))
            FtpIsPlainName(entry.name);
        if (FtpParseMlsdLine(line, entry))
            FtpIsPlainName(entry.name);

        const int state = FtpTakeReplyLine(line, reply);
        if (state != 0) {
            if (state > 0) {
                unsigned port = 0;
                if (FtpPassivePort(reply, port) && (port == 0 || port > 65535))
                    __builtin_trap();
                std::string path;
                FtpQuotedPath(reply.text, path);
            }
            reply = FtpReply{};
        }
    }
    return 0;
}

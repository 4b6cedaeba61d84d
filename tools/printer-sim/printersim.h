// Test control of the printer simulator (printersim.py): describe the printers,
// Start (waits until every socket listens), Stop. Start points the network
// layer at the simulator: VORNEL_UDP_PORT, VORNEL_FTP_PORT and
// VORNEL_SHOW_LOOPBACK=1 are set in this process's environment.
#pragma once

#include "helperprocess.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

struct SimPrinter {
    std::string address;                       // 127.0.0.x
    std::string serial, matrf, frees;          // answer values
    std::vector<std::string> silent;           // items never answered, "*" for all
    std::string answerFrom;                    // answers come from this address
    int answersPerQuery = 1;
    int delayMs = 0;                           // answers leave so long after the query
    std::map<std::string, std::string> mode;   // item -> normal|lower|short|oversized|garbage
    std::map<std::string, std::string> length; // item -> length field text
    std::string ftpRoot;                       // FTP area; none when empty
    std::string user, password;                // this printer's login (else the simulator's)
    long long dropAfter = -1;                  // FTP downloads break after so many bytes
    std::vector<std::string> extraListing;     // names every FTP listing adds as files
};

// The number after "name": in the simulator's READY line; 0 when the line has no such field.
inline unsigned ReadyField(const std::string& ready, const std::string& name)
{
    size_t at = ready.find("\"" + name + "\":");
    return at == std::string::npos ? 0 : (unsigned)std::strtoul(ready.c_str() + at + name.size() + 3, nullptr, 10);
}

class PrinterSim {
public:
    std::vector<SimPrinter> printers;
    std::string user = "Vornel";
    std::string password = "VuviDova";

    ~PrinterSim() { Stop(); }

    bool Start()
    {
        Stop();
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vornel-sim-XXXXXX.json";
        char* path = pattern.data();
        int fd = mkstemps(path, 5);
        if (fd < 0)
            return false;
        std::string cfg = Json();
        bool written = write(fd, cfg.data(), cfg.size()) == (ssize_t)cfg.size();
        close(fd);
        if (!written)
            return false;
        m_config = path;
        std::string ready = m_proc.Start(VORNEL_PRINTER_SIM, {m_config});
        if (ready.empty())
            return false;
        m_udpPort = ReadyField(ready, "udp_port");
        m_ftpPort = ReadyField(ready, "ftp_port");
        setenv("VORNEL_UDP_PORT", std::to_string(m_udpPort).c_str(), 1);
        if (m_ftpPort)
            setenv("VORNEL_FTP_PORT", std::to_string(m_ftpPort).c_str(), 1);
        setenv("VORNEL_SHOW_LOOPBACK", "1", 1);
        return true;
    }

    void Stop()
    {
        m_proc.Stop();
        if (!m_config.empty())
            std::remove(m_config.c_str());
        m_config.clear();
    }

    // The simulator's process (a test stops and continues it with SIGSTOP and SIGCONT).
    pid_t Pid() const { return m_proc.Pid(); }
    unsigned UdpPort() const { return m_udpPort; }
    unsigned FtpPort() const { return m_ftpPort; }

private:
    static std::string Quote(const std::string& s)
    {
        std::string out = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if ((unsigned char)c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof(buf), "\\u%04x", (unsigned char)c);
                out += buf;
            } else {
                out += c;
            }
        }
        return out + "\"";
    }

    static std::string Map(const std::map<std::string, std::string>& m)
    {
        std::string out = "{";
        for (auto& [k, v] : m)
            out += (out.size() > 1 ? "," : "") + Quote(k) + ":" + Quote(v);
        return out + "}";
    }

    std::string Json() const
    {
        std::string out = "{\"user\":" + Quote(user) + ",\"password\":" + Quote(password) + ",\"printers\":[";
        for (size_t i = 0; i < printers.size(); ++i) {
            const SimPrinter& p = printers[i];
            out += i ? "," : "";
            out += "{\"address\":" + Quote(p.address) + ",\"serial\":" + Quote(p.serial) +
                   ",\"matrf\":" + Quote(p.matrf) + ",\"frees\":" + Quote(p.frees) +
                   ",\"answers_per_query\":" + std::to_string(p.answersPerQuery) +
                   ",\"delay_ms\":" + std::to_string(p.delayMs) + ",\"mode\":" + Map(p.mode) +
                   ",\"length\":" + Map(p.length) + ",\"silent\":[";
            for (size_t k = 0; k < p.silent.size(); ++k)
                out += (k ? "," : "") + Quote(p.silent[k]);
            out += "]";
            if (!p.answerFrom.empty())
                out += ",\"answer_from\":" + Quote(p.answerFrom);
            if (!p.ftpRoot.empty())
                out += ",\"ftp_root\":" + Quote(p.ftpRoot);
            if (!p.user.empty())
                out += ",\"user\":" + Quote(p.user);
            if (!p.password.empty())
                out += ",\"password\":" + Quote(p.password);
            if (p.dropAfter >= 0)
                out += ",\"drop_after\":" + std::to_string(p.dropAfter);
            if (!p.extraListing.empty()) {
                out += ",\"extra_listing\":[";
                for (size_t k = 0; k < p.extraListing.size(); ++k)
                    out += (k ? "," : "") + Quote(p.extraListing[k]);
                out += "]";
            }
            out += "}";
        }
        return out + "]}";
    }

    HelperProcess m_proc;
    std::string m_config;
    unsigned m_udpPort = 0;
    unsigned m_ftpPort = 0;
};

// The printers of "printersim.py --try FOLDER", started as the README tells and with the
// environment it prints set in this process (the ports it got, the loopback adapter, its
// drive table). The trial files come from the build folder of the test program.
class TrialPrinters {
public:
    ~TrialPrinters() { Stop(); }

    // Empty when the simulator did not start; else its READY line.
    std::string Start(const std::string& folder, int journalRows = 20)
    {
        const char* given = std::getenv("VORNEL_BUILD_DIR");
        const std::string before = given ? given : "";
#ifdef VORNEL_BINARY_DIR
        setenv("VORNEL_BUILD_DIR", VORNEL_BINARY_DIR, 1);
#endif
        const std::string ready = m_proc.Start(VORNEL_PRINTER_SIM, {"--try", folder, "--udp-port", "0", "--ftp-port",
                                                                    "0", "--rows", std::to_string(journalRows)});
        if (given)
            setenv("VORNEL_BUILD_DIR", before.c_str(), 1);
        else
            unsetenv("VORNEL_BUILD_DIR");
        if (ready.empty())
            return ready;
        setenv("VORNEL_SHOW_LOOPBACK", "1", 1);
        setenv("VORNEL_DRIVES", (folder + "/drives.txt").c_str(), 1);
        setenv("VORNEL_UDP_PORT", std::to_string(ReadyField(ready, "udp_port")).c_str(), 1);
        setenv("VORNEL_FTP_PORT", std::to_string(ReadyField(ready, "ftp_port")).c_str(), 1);
        return ready;
    }

    // The line the simulator printed to start `program` ("VAR=value ... scripts/run PROGRAM"),
    // its variables set in this process's environment as the shell would set them for the
    // program; empty when it printed none.
    std::string UseCommandLine(const std::string& program)
    {
        const std::string command = "scripts/run " + program;
        std::string line;
        while (m_proc.ReadLine(line, 5000)) {
            if (line.size() < command.size() || line.compare(line.size() - command.size(), command.size(), command) != 0)
                continue;
            size_t at = 0;
            while (at < line.size()) {
                at = line.find_first_not_of(' ', at);
                if (at == std::string::npos)
                    break;
                size_t end = line.find(' ', at);
                const std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
                const size_t eq = word.find('=');
                if (eq != std::string::npos)
                    setenv(word.substr(0, eq).c_str(), word.substr(eq + 1).c_str(), 1);
                at = end;
            }
            return line;
        }
        return std::string();
    }

    void Stop() { m_proc.Stop(); }

private:
    HelperProcess m_proc;
};

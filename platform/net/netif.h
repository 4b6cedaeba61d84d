// Network interfaces of this machine (inside the network module).
#pragma once

#include <string>
#include <vector>

struct NetInterface {
    struct Address {
        std::string address;  // dotted quad
        std::string mask;     // dotted quad
    };
    std::string name;
    bool up = false;
    bool loopback = false;
    std::vector<Address> ipv4;
    std::vector<unsigned char> hwaddr;
};

// Every interface, loopback first.
std::vector<NetInterface> NetListInterfaces();
// Interfaces that are up and have an IPv4 address; loopback only when asked
// for by the environment.
std::vector<NetInterface> NetUsableInterfaces();

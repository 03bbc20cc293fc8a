#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace testsupport {

// The address of port on 127.0.0.1; port 0 lets the system choose.
inline sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

} // namespace testsupport

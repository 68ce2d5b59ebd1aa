// Devices on the phone's network, as a child process of tests, so that they run beside the
// application rather than inside its event loop and can outrun it. Each given address of this
// machine holds one connection to the phone link open without sending anything and connects
// again the moment it ends. Prints how many connections have ended, each time that passes a
// multiple of the given step. Ends when its standard input closes.
//
// Usage: vessamoor_phone_flood_child <port> <step> <address>...
// An IPv4 address connects to 127.0.0.1, an IPv6 one (link-local ones with "%<interface>") to
// itself.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Device {
    sockaddr_storage from{};
    sockaddr_storage to{};
    socklen_t length = 0;
    int socket = -1;
};

bool parse(const char* text, sockaddr_storage& address, socklen_t& length) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text, nullptr, &hints, &found) != 0 || !found)
        return false;
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return true;
}

void setPort(sockaddr_storage& address, unsigned short port) {
    if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    else
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
}

void connectAgain(Device& device) {
    if (device.socket >= 0)
        ::close(device.socket);
    device.socket = ::socket(device.from.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (device.socket < 0)
        return;
    if (::bind(device.socket, reinterpret_cast<const sockaddr*>(&device.from), device.length)
        != 0) {
        std::perror("bind");
        std::exit(2);
    }
    ::connect(device.socket, reinterpret_cast<const sockaddr*>(&device.to), device.length);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4)
        return 2;
    const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
    const long step = std::atol(argv[2]);
    std::vector<Device> devices;
    for (int i = 3; i < argc; ++i) {
        Device device;
        if (!parse(argv[i], device.from, device.length))
            return 2;
        if (device.from.ss_family == AF_INET) {
            socklen_t length = 0;
            parse("127.0.0.1", device.to, length);
        } else {
            device.to = device.from;
        }
        setPort(device.to, port);
        devices.push_back(device);
        connectAgain(devices.back());
    }
    std::vector<pollfd> watched(devices.size() + 1);
    long ended = 0;
    for (;;) {
        watched[0] = {STDIN_FILENO, POLLIN, 0};
        for (size_t i = 0; i < devices.size(); ++i)
            watched[i + 1] = {devices[i].socket, POLLIN, 0};
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            return 1;
        if (watched[0].revents != 0) {
            char ignored[64];
            if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0)
                return 0;
        }
        for (size_t i = 0; i < devices.size(); ++i) {
            if (watched[i + 1].revents == 0)
                continue;
            // Nothing is ever sent to a device that keeps quiet: readable means the end.
            connectAgain(devices[i]);
            if (++ended % step == 0) {
                std::printf("%ld\n", ended);
                std::fflush(stdout);
            }
        }
    }
}

#pragma once
// Engines that talk over real sockets on loopback: discovery broadcasts go
// to 127.255.255.255, the host listens on 127.0.0.1, and every test takes
// free ports of its own so parallel runs never meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace vk::test {

inline constexpr float kDt = 1.f / 64.f;

struct LinkPorts {
    uint16_t discovery = 0;
    uint16_t session = 0;
    uint16_t pad = 0;
    // Ports the system has just handed out as free (bound to 0, read back, let go).
    static LinkPorts pick();
};

// A free port: SOCK_DGRAM or SOCK_STREAM, on 0.0.0.0 for UDP (discovery
// binds every address) and 127.0.0.1 for TCP.
uint16_t freePort(int sockType);

EngineConfig linkConfig();
// An engine whose link settings keep every packet on loopback.
std::unique_ptr<Engine> linkEngine(const LinkPorts& ports);

// Frames of kDt on each engine, with a short real pause between rounds so
// the sockets can move, until done() holds or `seconds` of real time have
// passed. Returns done().
bool runUntil(std::initializer_list<Engine*> engines, const std::function<bool()>& done, double seconds = 5.0);
// Frames for about `seconds` of real time (for "nothing happens" checks).
void runFor(std::initializer_list<Engine*> engines, double seconds);

// Log lines that contain `fragment`.
int countLines(Engine& e, const std::string& fragment);

// Raw loopback sockets for feeding garbage (POSIX, no game code).
void sendDatagram(uint16_t port, const std::string& bytes, const char* address = "127.0.0.1");
// A TCP connection to 127.0.0.1:port, or -1.
int tcpConnect(uint16_t port);
void closeFd(int fd);
// Bytes readable on fd within `ms` (until the peer closes or `ms` pass).
std::string readAll(int fd, int ms);
// Whether the peer closes the connection within `ms` (nothing unread in front of it).
bool peerClosed(int fd, int ms);

}  // namespace vk::test

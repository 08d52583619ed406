#pragma once
// The engine's web client (libcurl). Engine-side header: game code reaches
// it only through platform/http.h.
#include <memory>
#include <string_view>

#include "platform/http.h"

namespace vk {

class Log;

// One worker thread, started with the first request, runs every transfer
// (several at once); nothing blocks the main thread. Destroying the client
// with requests in flight aborts them and waits a bounded time for the
// worker.
std::unique_ptr<Http> makeCurlHttp(Log& log, HttpSettings settings = {});

// The address names this machine (a loopback IP or "localhost").
bool httpUrlIsLoopback(std::string_view url);

}  // namespace vk

// The socket side of the server, on Boost.Beast over Boost.Asio: a few I/O threads read requests
// and write answers; handlers run on a pool of worker threads, so a slow one (a password hash, a
// database round trip, a call to the payment provider) never holds up the other connections. A
// request the application can answer from memory is answered on the I/O thread itself.
//
// Everything a client can make the server hold is bounded: connections (overall and per address),
// the size and time of each request's head and body, bytes of bodies in memory at once, and the
// jobs waiting for a worker. SIGINT and SIGTERM start a draining shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "http/message.h"

namespace tw::http {

struct ListenerOptions {
  int io_threads = 2;  // I/O threads
  int workers = 32;    // handler threads
  size_t max_body_bytes = 6 * 1024 * 1024;
  size_t max_head_bytes = 64 * 1024;
  int idle_seconds = 60;   // a kept-alive connection with nothing to say is closed
  int head_seconds = 10;   // whole head, from its first byte (absolute)
  int body_seconds = 60;   // whole body, from the end of the head (absolute)
  int write_seconds = 30;  // whole answer
  int linger_ms = 2000;    // after a refusal: reading and dropping what still comes
  int drain_seconds = 10;  // at shutdown: longest wait for answers under way
  size_t max_connections = 10000;
  size_t max_connections_per_address = 512;
  size_t max_buffered_body_bytes = 128 * 1024 * 1024;  // bodies held in memory at once, all clients
  size_t max_queue = 512;                              // requests waiting for a worker; past it 503
  // The lane of the requests `slow` picks: its own threads and queue (0 threads: no lane).
  int slow_workers = 2;
  size_t max_slow_queue = 16;
};

struct ListenerCallbacks {
  // On an I/O thread: answer when it can be done from memory at once; false hands the request
  // to a worker. May be empty.
  std::function<bool(const Request&, Response&)> fast;
  // On an I/O thread, after the head and before the body is read: 0 to go on, or the status to
  // refuse with (the body is then never read). May be empty.
  std::function<int(const Request&, uint64_t body_length)> check_head;
  // On an I/O thread, with the request read whole: 1 sends it to the slow lane, 2 to the slow
  // lane ahead of those sent with 1 (a queue of its own, as long), 0 to the workers. May be empty.
  std::function<int(const Request&)> slow;
  // On a worker thread.
  std::function<void(Request&, Response&)> handle;
  // A request refused by the HTTP layer itself (malformed 400, too large 413, chunked 411,
  // head too large 431, busy 503, or what check_head returned): fills the answer. `req` holds
  // what could be parsed.
  std::function<void(const Request&, Response&, int status)> refuse;
  // After each answer is put together (request log).
  std::function<void(const Request&, const Response&)> log;
};

class Listener {
public:
  Listener(ListenerOptions opts, ListenerCallbacks cb);
  ~Listener();
  // Binds host:port (port 0 picks a free one); returns the bound port or -1.
  int bind(const std::string& host, int port);
  // Serves until stop() or SIGINT/SIGTERM and the drain that follows; call after bind().
  void run();
  // Starts the draining shutdown; callable from any thread (not from a signal handler: run()
  // catches the signals itself).
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Raises the soft limit of open descriptors to the hard one; returns the new soft limit.
uint64_t raise_open_file_limit();

}  // namespace tw::http

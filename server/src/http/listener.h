// The socket side of the server: a few epoll loops read and parse requests and write answers;
// handlers run on a pool of worker threads, so a slow one (a password hash, a database round trip,
// a call to the payment provider) never holds up the other connections. A request the
// application can answer from memory is answered on the loop itself, without the hand-off.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "http/message.h"

namespace tw::http {

struct ListenerOptions {
  int io_threads = 2;                  // epoll loops
  int workers = 32;                    // handler threads
  size_t max_body_bytes = 6 * 1024 * 1024;
  size_t max_head_bytes = 64 * 1024;
  int idle_seconds = 60;               // a kept-alive connection with nothing to say is closed
  int request_seconds = 30;            // time allowed to send one whole request
};

struct ListenerCallbacks {
  // On a loop thread: answer when it can be done from memory at once; false hands the request
  // to a worker. May be empty.
  std::function<bool(const Request&, Response&)> fast;
  // On a worker thread.
  std::function<void(const Request&, Response&)> handle;
  // A request refused by the HTTP layer itself (malformed 400, too large 413, chunked 411,
  // head too large 431): fills the answer. `req` holds what could be parsed.
  std::function<void(const Request&, Response&, int status)> refuse;
  // After each answer is put together (request log).
  std::function<void(const Request&, const Response&)> log;
};

class Listener {
public:
  Listener(ListenerOptions opts, ListenerCallbacks cb);
  ~Listener();
  // Binds host:port (port 0 picks a free one); returns the bound port or -1 (errno kept).
  int bind(const std::string& host, int port);
  // Serves until stop(); call after bind().
  void run();
  void stop();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::http

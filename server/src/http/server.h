// The HTTP listener: routing, session check, permission map, CORS, cookies, request log.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/db.h"

namespace tw::http {

struct AppConfig {
  std::string host = "127.0.0.1";
  int port = 5013;
  std::string public_url;   // base of absolute addresses (uploads); default http://listen
  std::string storage_dir;  // uploaded files
  std::vector<std::string> allowed_origins{"tidewell://localhost"};
  bool trust_proxy = false;  // honour X-Forwarded-Proto / X-Forwarded-For
  size_t max_body_bytes = 6 * 1024 * 1024;
  int session_ttl_seconds = 60 * 60;            // session cookie
  int refresh_ttl_seconds = 14 * 24 * 60 * 60;  // refresh cookie
  int threads = 32;                             // handler threads
  int io_threads = 0;                           // socket loops; 0 = one per processor (at most 8)
  int cache_seconds = 60;                       // answers and sessions kept in memory; 0 = never
  bool quiet = false;                           // no request log (benchmarks)
  // Limits on what clients can make the server hold (http/listener.h).
  size_t max_head_bytes = 64 * 1024;
  int idle_seconds = 60;           // kept-alive connection with nothing to say
  int head_seconds = 10;           // whole request head, from its first byte
  int body_seconds = 60;           // whole body, from the end of the head
  size_t max_connections = 10000;  // also kept under the open-file limit
  size_t max_connections_per_address = 512;
  size_t max_body_buffer_mb = 128;            // request bodies held in memory at once, all clients
  size_t max_queue = 512;                     // requests waiting for a handler thread; past it 503
  int max_hashes = 0;                         // password hashes at once; 0 = half the processors, 1 to 4
  size_t max_login_queue = 16;                // logins waiting for their own threads; past it 503
  size_t storage_quota_mb = 2048;             // uploaded pictures per company; 0 = no limit
  int storage_orphan_seconds = 24 * 60 * 60;  // pictures no record names are removed after this
};

class Server {
public:
  Server(AppConfig cfg, store::Pool& pool);
  ~Server();
  // Binds (port 0 picks a free one); returns the bound port or -1.
  int bind();
  // Serves until stop(); call after bind().
  void run();
  void stop();
  const AppConfig& config() const;
  // The clean-up of uploaded pictures no record uses, run every storage_orphan_seconds / 4 (at
  // most hourly) while the server runs; returns the files it removed. Set before run().
  void set_sweep(std::function<size_t()> sweep);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Every route declares its permission (RouteDef takes one); this lists the declarations that
// cannot hold: no page, an unknown page, a route registered twice. The server refuses to start
// when the list is not empty.
std::vector<std::string> route_faults();

}  // namespace tw::http

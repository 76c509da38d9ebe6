#include "http/listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tw::http {

namespace {

using Clock = std::chrono::steady_clock;

struct Loop;

// One client connection. Belongs to its loop's thread; while a worker runs its request (busy),
// the loop leaves it alone apart from noticing a hang-up.
struct Conn {
  int fd = -1;
  Loop* loop = nullptr;
  std::string remote;
  std::string in;   // received and not yet consumed
  std::string out;  // answer being written
  size_t out_off = 0;
  uint32_t events = 0;  // what epoll watches now
  bool registered = true;
  bool busy = false;
  bool close_after_write = false;
  bool peer_closed = false;  // read end reached
  bool peer_gone = false;    // hung up while busy
  bool draining = false;     // answered and closing: reading and dropping what is still coming
  bool continue_sent = false;
  Clock::time_point last_active;
  Clock::time_point request_started;
};

struct Job {
  Conn* conn;
  Request req;
  bool keep_alive;
  bool head_only;
};

struct Done {
  Conn* conn;
  std::string bytes;
  bool keep_alive;
};

struct Loop {
  int epfd = -1;
  int wakefd = -1;
  std::mutex mu;
  std::vector<Done> done;  // answers from the workers, written by the loop
  std::unordered_set<Conn*> conns;
};

constexpr uint32_t kRead = EPOLLIN | EPOLLRDHUP;
constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

struct Listener::Impl {
  ListenerOptions opts;
  ListenerCallbacks cb;
  int listen_fd = -1;
  std::atomic<bool> stopping{false};
  std::vector<std::unique_ptr<Loop>> loops;
  std::mutex qmu;
  std::condition_variable qcv;
  std::deque<Job> queue;

  Impl(ListenerOptions o, ListenerCallbacks c) : opts(o), cb(std::move(c)) {}

  // ---- connection bookkeeping (loop thread) ----

  void set_events(Loop& L, Conn* c, uint32_t ev) {
    if (!c->registered || c->events == ev) return;
    epoll_event e{};
    e.events = ev;
    e.data.ptr = c;
    epoll_ctl(L.epfd, EPOLL_CTL_MOD, c->fd, &e);
    c->events = ev;
  }

  void close_conn(Loop& L, Conn* c) {
    ::close(c->fd);  // also leaves the epoll set
    L.conns.erase(c);
    delete c;
  }

  // Answered with "Connection: close": stop sending, keep reading for a moment so that a body
  // still on its way does not turn the close into a reset that would swallow the answer.
  void linger(Loop& L, Conn* c) {
    ::shutdown(c->fd, SHUT_WR);
    c->draining = true;
    c->in.clear();
    c->last_active = Clock::now();
    set_events(L, c, kRead);
  }

  // Writes what is pending. False when the connection was closed or must wait to be writable.
  bool write_out(Loop& L, Conn* c) {
    while (c->out_off < c->out.size()) {
      ssize_t n = ::send(c->fd, c->out.data() + c->out_off, c->out.size() - c->out_off, MSG_NOSIGNAL);
      if (n > 0) {
        c->out_off += size_t(n);
        c->last_active = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        set_events(L, c, EPOLLOUT);
        return false;
      }
      close_conn(L, c);
      return false;
    }
    c->out.clear();
    c->out_off = 0;
    if (c->close_after_write) {
      if (c->peer_closed) close_conn(L, c);
      else linger(L, c);
      return false;
    }
    set_events(L, c, kRead);
    return true;
  }

  bool send_answer(Loop& L, Conn* c, std::string bytes, bool keep_alive) {
    c->out = std::move(bytes);
    c->out_off = 0;
    if (!keep_alive) c->close_after_write = true;
    return write_out(L, c);
  }

  void refuse(Loop& L, Conn* c, const Request& req, int status) {
    Response res;
    if (cb.refuse) cb.refuse(req, res, status);
    if (res.status < 0) res.status = status;
    if (cb.log) cb.log(req, res);
    c->in.clear();
    send_answer(L, c, serialize(res, false, false), false);
  }

  // Takes complete requests off the input, one at a time, while the connection is free.
  void process(Loop& L, Conn* c) {
    while (!c->busy && c->out.empty() && !c->draining) {
      if (c->in.empty()) {
        if (c->peer_closed) close_conn(L, c);
        return;
      }
      Request req;
      Head h = parse_head(c->in, req);
      req.remote_addr = c->remote;
      req.received_at = c->request_started;
      if (h.status == HeadStatus::Incomplete) {
        if (c->in.size() > opts.max_head_bytes) return refuse(L, c, req, 431);
        if (c->peer_closed) close_conn(L, c);
        return;
      }
      if (h.status == HeadStatus::Malformed) return refuse(L, c, req, 400);
      if (h.length > opts.max_head_bytes) return refuse(L, c, req, 431);
      if (h.chunked) return refuse(L, c, req, 411);
      uint64_t len = h.content_length.value_or(0);
      if (len > opts.max_body_bytes) return refuse(L, c, req, 413);
      if (c->in.size() < h.length + len) {
        if (c->peer_closed) {
          close_conn(L, c);
          return;
        }
        if (h.expect_continue && !c->continue_sent) {
          static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
          c->continue_sent = true;
          if (::send(c->fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL) != ssize_t(kContinue.size())) {
            close_conn(L, c);
            return;
          }
        }
        return;
      }
      req.body.assign(c->in, h.length, len);
      c->in.erase(0, h.length + len);
      c->continue_sent = false;
      c->request_started = Clock::now();
      if (req.is_multipart_form_data())
        parse_multipart(req.body, multipart_boundary(req.get_header_value("Content-Type")), req.files);
      bool head_only = req.method == "HEAD";
      if (head_only) req.method = "GET";
      bool keep_alive = h.keep_alive && !c->peer_closed && !stopping.load(std::memory_order_relaxed);

      Response res;
      if (cb.fast && cb.fast(req, res)) {
        if (cb.log) cb.log(req, res);
        if (!send_answer(L, c, serialize(res, keep_alive, head_only), keep_alive)) return;
        continue;
      }
      c->busy = true;
      set_events(L, c, 0);
      {
        std::lock_guard lock(qmu);
        queue.push_back(Job{c, std::move(req), keep_alive, head_only});
      }
      qcv.notify_one();
      return;
    }
  }

  void on_readable(Loop& L, Conn* c) {
    char buf[kReadChunk];
    while (true) {
      ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
      if (n > 0) {
        c->last_active = Clock::now();
        if (c->draining) continue;
        if (c->in.empty()) c->request_started = c->last_active;
        c->in.append(buf, size_t(n));
        // Enough to decide (a whole request, or a refusal): let the parser look.
        if (c->in.size() > opts.max_head_bytes + opts.max_body_bytes) break;
        if (size_t(n) < sizeof buf) break;  // drained; epoll tells us when more comes
        continue;
      }
      if (n == 0) {
        if (c->draining || c->in.empty()) {
          close_conn(L, c);
          return;
        }
        c->peer_closed = true;
        set_events(L, c, 0);
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      close_conn(L, c);
      return;
    }
    if (!c->draining) process(L, c);
  }

  void on_event(Loop& L, Conn* c, uint32_t ev) {
    if (c->busy) {
      // Only a hang-up or an error can arrive while a worker has the request (nothing is
      // watched); the answer is dropped when it comes back.
      if (ev & (EPOLLHUP | EPOLLERR)) {
        c->peer_gone = true;
        epoll_ctl(L.epfd, EPOLL_CTL_DEL, c->fd, nullptr);
        c->registered = false;
      }
      return;
    }
    if (ev & EPOLLERR) {
      close_conn(L, c);
      return;
    }
    if (ev & EPOLLOUT) {
      if (!write_out(L, c)) return;
      process(L, c);
      return;
    }
    if (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) on_readable(L, c);
  }

  void accept_all(Loop& L) {
    while (true) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE) {
          static std::atomic<bool> told{false};
          if (!told.exchange(true)) std::fprintf(stderr, "limite de conexões abertas atingido (%s)\n", std::strerror(errno));
        }
        return;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto* c = new Conn;
      c->fd = fd;
      c->loop = &L;
      char text[INET6_ADDRSTRLEN] = "";
      if (addr.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
      else if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
      c->remote = text;
      c->last_active = c->request_started = Clock::now();
      epoll_event e{};
      e.events = kRead;
      e.data.ptr = c;
      if (epoll_ctl(L.epfd, EPOLL_CTL_ADD, fd, &e) != 0) {
        ::close(fd);
        delete c;
        continue;
      }
      c->events = kRead;
      L.conns.insert(c);
    }
  }

  void take_answers(Loop& L) {
    uint64_t n;
    while (::read(L.wakefd, &n, sizeof n) == sizeof n) {
    }
    std::vector<Done> done;
    {
      std::lock_guard lock(L.mu);
      done.swap(L.done);
    }
    for (auto& d : done) {
      Conn* c = d.conn;
      c->busy = false;
      if (c->peer_gone) {
        close_conn(L, c);
        continue;
      }
      if (send_answer(L, c, std::move(d.bytes), d.keep_alive)) process(L, c);
    }
  }

  void sweep(Loop& L) {
    auto now = Clock::now();
    std::vector<Conn*> expired;
    for (Conn* c : L.conns) {
      if (c->busy) continue;
      auto idle = now - c->last_active;
      if (c->draining ? idle > std::chrono::seconds(2)
          : !c->out.empty() ? idle > std::chrono::seconds(opts.request_seconds)
          : !c->in.empty() ? now - c->request_started > std::chrono::seconds(opts.request_seconds)
                            : idle > std::chrono::seconds(opts.idle_seconds))
        expired.push_back(c);
    }
    for (Conn* c : expired) close_conn(L, c);
  }

  void loop_run(Loop& L) {
    epoll_event evs[256];
    auto last_sweep = Clock::now();
    while (!stopping.load(std::memory_order_relaxed)) {
      int n = epoll_wait(L.epfd, evs, 256, 1000);
      for (int i = 0; i < n; ++i) {
        void* tag = evs[i].data.ptr;
        if (tag == nullptr) accept_all(L);
        else if (tag == &L) take_answers(L);
        else on_event(L, static_cast<Conn*>(tag), evs[i].events);
      }
      if (Clock::now() - last_sweep >= std::chrono::seconds(1)) {
        sweep(L);
        last_sweep = Clock::now();
      }
    }
  }

  void worker_run() {
    while (true) {
      std::unique_lock lock(qmu);
      qcv.wait(lock, [this] { return stopping.load() || !queue.empty(); });
      if (stopping.load()) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      lock.unlock();

      Response res;
      try {
        cb.handle(job.req, res);
      } catch (...) {
        res = Response{};
        if (cb.refuse) cb.refuse(job.req, res, 500);
      }
      if (res.status < 0) res.status = 200;
      if (cb.log) cb.log(job.req, res);
      Loop& L = *job.conn->loop;
      {
        std::lock_guard l2(L.mu);
        L.done.push_back(Done{job.conn, serialize(res, job.keep_alive, job.head_only), job.keep_alive});
      }
      uint64_t one = 1;
      ssize_t w = ::write(L.wakefd, &one, sizeof one);
      (void)w;
    }
  }
};

Listener::Listener(ListenerOptions opts, ListenerCallbacks cb) : impl_(std::make_unique<Impl>(opts, std::move(cb))) {}

Listener::~Listener() {
  stop();
  impl_->qcv.notify_all();
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
}

int Listener::bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &res) != 0 || !res) return -1;
  int fd = -1;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) break;
    int saved = errno;
    ::close(fd);
    errno = saved;
    fd = -1;
  }
  freeaddrinfo(res);
  if (fd < 0) return -1;
  sockaddr_storage addr{};
  socklen_t alen = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen);
  impl_->listen_fd = fd;
  return addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                    : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

void Listener::run() {
  auto& I = *impl_;
  if (I.listen_fd < 0) return;
  int n_loops = std::max(1, I.opts.io_threads);
  for (int i = 0; i < n_loops; ++i) {
    auto L = std::make_unique<Loop>();
    L->epfd = epoll_create1(EPOLL_CLOEXEC);
    L->wakefd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN | EPOLLEXCLUSIVE;
    e.data.ptr = nullptr;
    epoll_ctl(L->epfd, EPOLL_CTL_ADD, I.listen_fd, &e);
    e.events = EPOLLIN;
    e.data.ptr = L.get();
    epoll_ctl(L->epfd, EPOLL_CTL_ADD, L->wakefd, &e);
    I.loops.push_back(std::move(L));
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < std::max(1, I.opts.workers); ++i) threads.emplace_back([&I] { I.worker_run(); });
  for (int i = 1; i < n_loops; ++i) threads.emplace_back([&I, i] { I.loop_run(*I.loops[i]); });
  I.loop_run(*I.loops[0]);
  {
    std::lock_guard lock(I.qmu);
    I.queue.clear();
  }
  I.qcv.notify_all();
  for (auto& t : threads) t.join();
  for (auto& L : I.loops) {
    for (Conn* c : L->conns) {
      ::close(c->fd);
      delete c;
    }
    L->conns.clear();
    ::close(L->epfd);
    ::close(L->wakefd);
  }
  I.loops.clear();
}

// Safe in a signal handler: an atomic store and write(2). run() wakes the workers on its way out.
void Listener::stop() {
  auto& I = *impl_;
  I.stopping.store(true);
  for (auto& L : I.loops) {
    uint64_t one = 1;
    ssize_t w = ::write(L->wakefd, &one, sizeof one);
    (void)w;
  }
}

}  // namespace tw::http

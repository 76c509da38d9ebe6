#include "http/listener.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace tw::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using BeastResponse = bhttp::response<bhttp::string_body>;
using FileResponse = bhttp::response<bhttp::file_body>;

// An answer ready to write: text held in memory, or a file read as it is sent.
struct Answer {
  std::shared_ptr<BeastResponse> text;
  std::shared_ptr<FileResponse> file;
  explicit operator bool() const { return text || file; }
};

namespace {

constexpr size_t kFirstRead = 1024;          // what an idle connection reads into when it wakes
constexpr size_t kKeptBuffer = 16 * 1024;    // larger read buffers are given back between requests
constexpr int kFileSendBuffer = 256 * 1024;  // socket send buffer while a file is sent

// Bytes of request bodies held in memory at once, over all connections.
class BodyBudget {
public:
  explicit BodyBudget(size_t limit) : limit_(limit) {}
  bool take(size_t n) {
    size_t cur = used_.load();
    do {
      if (cur > limit_ || n > limit_ - cur) return false;
    } while (!used_.compare_exchange_weak(cur, cur + n));
    return true;
  }
  void give(size_t n) { used_.fetch_sub(n); }

private:
  size_t limit_;
  std::atomic<size_t> used_{0};
};

// A share of the budget, given back when destroyed (with the body it stands for).
class BodyLease {
public:
  BodyLease() = default;
  BodyLease(BodyBudget* b, size_t n) : b_(b), n_(n) {}
  BodyLease(BodyLease&& o) noexcept : b_(std::exchange(o.b_, nullptr)), n_(o.n_) {}
  BodyLease& operator=(BodyLease&& o) noexcept {
    if (this != &o) {
      reset();
      b_ = std::exchange(o.b_, nullptr);
      n_ = o.n_;
    }
    return *this;
  }
  ~BodyLease() { reset(); }
  void reset() {
    if (b_) b_->give(n_);
    b_ = nullptr;
  }

private:
  BodyBudget* b_ = nullptr;
  size_t n_ = 0;
};

std::string_view sv(beast::string_view v) { return {v.data(), v.size()}; }

bool http_parse_error(const beast::error_code& ec) {
  return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category();
}

bool bad_header_value(std::string_view v) {
  return v.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

template <class Message>
void fill_head(Message& out, const Response& res, int status, bool keep_alive) {
  out.version(11);
  out.result(static_cast<unsigned>(status));
  for (auto& [k, v] : res.headers) {
    if (iequals(k, "Content-Length") || iequals(k, "Connection") || iequals(k, "Transfer-Encoding")) continue;
    out.insert(k, v);
  }
  out.set(bhttp::field::connection, keep_alive ? "keep-alive" : "close");
}

Answer to_beast(Response res, bool keep_alive, bool head_only) {
  int status = res.status < 0 ? 200 : res.status;
  bool bodyless = status == 204 || status == 304 || status < 200;
  if (res.file && !bodyless && !head_only) {
    // The descriptor is the handler's; the body gets its own, closed when the answer is done.
    beast::error_code ec;
    bhttp::file_body::value_type body;
    int fd = ::fcntl(res.file->fd, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) {
      beast::file f;
      f.native_handle(fd);
      body.reset(std::move(f), ec);
    }
    if (fd >= 0 && !ec) {
      auto out = std::make_shared<FileResponse>();
      fill_head(*out, res, status, keep_alive);
      out->body() = std::move(body);
      out->prepare_payload();
      out->set(bhttp::field::connection, keep_alive ? "keep-alive" : "close");
      return {nullptr, std::move(out)};
    }
    res.headers.clear();
    status = 500;
    res.body.clear();
  }
  auto out = std::make_shared<BeastResponse>();
  fill_head(*out, res, status, keep_alive);
  if (!bodyless) {
    out->content_length(res.file && status != 500 ? res.file->size : res.body.size());
    if (!head_only) out->body() = std::move(res.body);
  }
  return {std::move(out), nullptr};
}

}  // namespace

struct Listener::Impl {
  struct Session;

  struct Job {
    std::shared_ptr<Session> session;
    Request req;
    bool keep_alive = false;
    bool head_only = false;
    BodyLease lease;
  };

  ListenerOptions opts;
  ListenerCallbacks cb;
  BodyBudget budget;
  std::atomic<bool> stopping{false};
  bool draining = false;  // accept strand only
  int spare_fd = -1;      // given up to accept-and-close a client when descriptors run out
  Clock::time_point drain_deadline;

  // Live connections, for the caps and the drain. Declared before the io_context: sessions
  // destroyed with its pending handlers still find them.
  std::mutex reg_mu;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::unordered_map<std::string, size_t> per_address;
  std::unordered_map<std::string, size_t> per_group;
  // Connections waiting for the first byte of a request, the longest waiting first: the first
  // to go when the server nears its cap.
  std::list<Session*> idle_order;
  size_t closing = 0;  // connections told to close that have not left yet

  // Requests waiting for a worker. Costly requests that anyone can send (logins) wait in a lane
  // of their own, served by a few threads: a flood of them fills that lane and is refused there,
  // and the workers and cores stay with everyone else.
  struct Lane {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<Job> queue;
    std::deque<Job> first;  // taken before `queue`, with a bound of its own (max)
    size_t max = 0;
    bool stop = false;
  };
  Lane lane;
  Lane slow_lane;

  net::io_context ioc;
  net::strand<net::io_context::executor_type> strand{net::make_strand(ioc)};
  tcp::acceptor acceptor{strand};
  net::signal_set signals{strand};
  net::steady_timer accept_pause{strand};
  net::steady_timer drain_timer{strand};

  Impl(ListenerOptions o, ListenerCallbacks c) : opts(o), cb(std::move(c)), budget(o.max_buffered_body_bytes) {
    lane.max = opts.max_queue;
    slow_lane.max = opts.max_slow_queue;
  }

  ~Impl() {
    for (Lane* l : {&lane, &slow_lane}) {
      std::lock_guard lock(l->mu);
      l->queue.clear();
      l->first.clear();
    }
    if (spare_fd >= 0) ::close(spare_fd);
  }

  // ---- connection registry ----

  // Room for a new connection from `addr`. Near the cap the connection idle the longest is
  // closed to make room, whoever holds it; at the cap with none idle, a newcomer whose address
  // group holds fewer connections than the largest group takes the place of one of that group's.
  // So connections that say nothing cannot keep the server full, and no one group can keep a
  // client of another out. Returns the admitted session (registered) or null.
  std::shared_ptr<Session> admit(tcp::socket&& s, const std::string& addr, const std::string& group);

  // Under reg_mu: tells `victim` to close; it leaves the count when it has. Returns a reference
  // to the victim that the caller must drop only after releasing reg_mu: if the close has already
  // run on another thread, dropping the last reference runs the session's destructor, which takes
  // reg_mu itself.
  std::shared_ptr<Session> evict_locked(Session* victim);

  void leave(Session* s);
  void set_idle(Session* s, bool idle);

  // ---- jobs ----

  // Moves the job into the lane's queue unless it is full.
  static bool enqueue(Lane& l, Job& job, bool first = false) {
    {
      std::lock_guard lock(l.mu);
      auto& q = first ? l.first : l.queue;
      if (q.size() >= l.max) return false;
      q.push_back(std::move(job));
    }
    l.cv.notify_one();
    return true;
  }

  void worker_loop(Lane& l);

  // ---- accepting ----

  void do_accept() {
    acceptor.async_accept(net::make_strand(ioc),
                          [this](beast::error_code ec, tcp::socket s) { on_accept(ec, std::move(s)); });
  }

  // Out of descriptors: the pending client would wait for ever and the acceptor would wake at
  // once again. Give up the spare, take the client and close it, take the spare back.
  bool shed_one() {
    if (spare_fd < 0) return false;
    ::close(spare_fd);
    int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) ::close(fd);
    spare_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd >= 0;
  }

  void on_accept(beast::error_code ec, tcp::socket s);

  // ---- draining shutdown ----

  void begin_drain();
  void drain_tick() {
    bool empty;
    {
      std::lock_guard lock(reg_mu);
      empty = sessions.empty();
    }
    if (empty || Clock::now() >= drain_deadline) {
      ioc.stop();
      return;
    }
    drain_timer.expires_after(std::chrono::milliseconds(50));
    drain_timer.async_wait([this](beast::error_code e) {
      if (!e) drain_tick();
    });
  }
};

// One client connection, owned by the handlers that refer to it: when the last pending
// operation ends without starting another, the connection closes itself, once.
struct Listener::Impl::Session : std::enable_shared_from_this<Session> {
  Impl& L;
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser;
  std::string remote;
  Clock::time_point started;
  Request cur;      // the request whose body is being read
  BodyLease lease;  // its share of the body budget
  Answer out;
  std::atomic<bool> gone{false};  // hung up while a worker had the request
  bool busy = false;              // a worker has the request
  bool watching = false;          // a wait for a hang-up is pending
  bool idle = false;              // waiting for the first byte of a request
  bool spoke = false;             // a request has begun on this connection
  std::string group;              // the address's network (/24, /64): one client's share
  // Registry state, under L.reg_mu.
  bool evicted = false;
  bool listed_idle = false;
  std::list<Session*>::iterator idle_pos;

  Session(Impl& l, tcp::socket&& s, std::string addr, std::string grp)
      : L(l),
        stream(std::move(s)),
        buffer(l.opts.max_head_bytes + 8 * 1024),
        remote(std::move(addr)),
        group(std::move(grp)) {}
  ~Session() { L.leave(this); }

  void start() {
    net::dispatch(stream.get_executor(), [self = shared_from_this()] { self->wait_request(); });
  }

  void close_now() {
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream.close();
  }

  void on_drain() {
    if (idle) close_now();
  }

  void wait_request() {
    if (L.stopping.load()) return close_now();
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(std::min<size_t>(L.opts.max_head_bytes, UINT32_MAX)));
    parser->body_limit(L.opts.max_body_bytes);
    if (buffer.size() > 0) return read_head();  // pipelined
    if (buffer.capacity() > kKeptBuffer) buffer.shrink_to_fit();
    idle = true;
    L.set_idle(this, true);
    // A new connection has the head's time to begin; one kept alive after an answer, the idle time.
    stream.expires_after(std::chrono::seconds(spoke ? L.opts.idle_seconds : L.opts.head_seconds));
    stream.async_read_some(buffer.prepare(kFirstRead), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->idle = false;
      self->L.set_idle(self.get(), false);
      if (ec) return;
      self->spoke = true;
      self->buffer.commit(n);
      self->read_head();
    });
  }

  void read_head() {
    started = Clock::now();
    stream.expires_at(started + std::chrono::seconds(L.opts.head_seconds));
    bhttp::async_read_header(stream, buffer, *parser,
                             [self = shared_from_this()](beast::error_code ec, size_t) { self->on_head(ec); });
  }

  Request head_request() const {
    Request req;
    auto& h = parser->get();
    req.method = std::string(sv(h.method_string()));
    req.target = std::string(sv(h.target()));
    req.version_minor = h.version() == 10 ? 0 : 1;
    for (auto& f : h) req.headers.emplace_back(std::string(sv(f.name_string())), std::string(sv(f.value())));
    std::string_view target = req.target;
    size_t q = target.find('?');
    req.path = percent_decode(target.substr(0, q), false);
    if (q != std::string_view::npos) req.query_string = std::string(target.substr(q + 1));
    req.params = parse_query(req.query_string);
    req.remote_addr = remote;
    req.received_at = started;
    return req;
  }

  void on_head(beast::error_code ec) {
    if (ec) {
      if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) return refuse(bare(), 431);
      if (ec == bhttp::error::body_limit) return refuse(head_request(), 413);
      if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message) return;
      if (http_parse_error(ec)) return refuse(bare(), 400);
      return;  // time-out, reset: nothing more to say
    }
    Request req = head_request();
    auto& h = parser->get();
    bool bad = req.target.empty() || req.target.front() != '/' || (h.version() != 10 && h.version() != 11) ||
               req.path.find('\0') != std::string::npos;
    for (auto& [k, v] : req.headers) bad = bad || bad_header_value(v);
    if (bad) return refuse(bare(), 400);
    if (parser->chunked()) return refuse(req, 411);
    uint64_t len = parser->content_length().value_or(0);
    if (len > L.opts.max_body_bytes) return refuse(req, 413);
    if (L.cb.check_head)
      if (int status = L.cb.check_head(req, len)) return refuse(req, status);
    if (len > 0) {
      if (!L.budget.take(len)) return refuse(req, 503);
      lease = BodyLease(&L.budget, len);
    }
    cur = std::move(req);
    bool expect = iequals(sv(h[bhttp::field::expect]), "100-continue");
    if (expect && len > 0 && !parser->is_done() && buffer.size() == 0) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream.expires_after(std::chrono::seconds(L.opts.write_seconds));
      net::async_write(stream, net::buffer(kContinue), [self = shared_from_this()](beast::error_code e, size_t) {
        if (!e) self->read_body();
      });
      return;
    }
    read_body();
  }

  void read_body() {
    if (parser->is_done()) return on_body({});
    stream.expires_at(Clock::now() + std::chrono::seconds(L.opts.body_seconds));
    bhttp::async_read(stream, buffer, *parser,
                      [self = shared_from_this()](beast::error_code ec, size_t) { self->on_body(ec); });
  }

  void on_body(beast::error_code ec) {
    if (ec) return;  // time-out or gone: the body and its share go with the connection
    Request req = std::move(cur);
    cur = Request{};
    req.body = std::move(parser->get().body());
    bool keep_alive = parser->keep_alive() && !L.stopping.load();
    parser.reset();
    bool head_only = req.method == "HEAD";
    if (head_only) req.method = "GET";

    Response res;
    if (L.cb.fast && L.cb.fast(req, res)) {
      lease.reset();
      if (L.cb.log) L.cb.log(req, res);
      return write(to_beast(std::move(res), keep_alive, head_only), keep_alive);
    }
    Job job{shared_from_this(), std::move(req), keep_alive, head_only, std::move(lease)};
    int slow = L.opts.slow_workers > 0 && L.cb.slow ? L.cb.slow(job.req) : 0;
    if (!enqueue(slow ? L.slow_lane : L.lane, job, slow == 2)) {
      job.session.reset();
      job.lease.reset();
      return refuse(job.req, 503, keep_alive);
    }
    busy = true;
    watch_peer();
  }

  // While a worker has the request nothing is read; a hang-up is noticed by peeking, so that the
  // work can be dropped. Bytes of a pipelined request stay in the socket for later.
  void watch_peer() {
    if (watching) return;
    watching = true;
    stream.socket().async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      self->watching = false;
      if (ec || !self->busy) return;
      char c;
      ssize_t n = ::recv(self->stream.socket().native_handle(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        self->gone.store(true);
        return;
      }
      if (n < 0) self->watch_peer();
    });
  }

  // On the connection's strand, with the worker's answer.
  void complete(Answer answer, bool keep_alive) {
    busy = false;
    if (gone.load() || !answer) return close_now();
    write(std::move(answer), keep_alive);
  }

  void write(Answer answer, bool keep_alive) {
    out = std::move(answer);
    stream.expires_after(std::chrono::seconds(L.opts.write_seconds));
    auto done = [self = shared_from_this(), keep_alive](beast::error_code ec, size_t) {
      self->out = Answer{};
      if (ec) return;
      if (!keep_alive) return self->close_now();
      self->wait_request();
    };
    if (out.file) {
      // A file's bytes wait in the kernel for a client that does not read; left to grow, the
      // socket's buffer takes megabytes per such client and starves every other socket.
      beast::error_code ec;
      stream.socket().set_option(net::socket_base::send_buffer_size(kFileSendBuffer), ec);
      bhttp::async_write(stream, *out.file, std::move(done));
    } else {
      bhttp::async_write(stream, *out.text, std::move(done));
    }
  }

  Request bare() const {
    Request req;
    req.remote_addr = remote;
    req.received_at = started;
    return req;
  }

  // Answers the HTTP layer's own refusal and closes, or (a full queue, the request read whole)
  // answers and goes on.
  void refuse(const Request& req, int status, bool keep_alive = false) {
    Response res;
    if (L.cb.refuse) L.cb.refuse(req, res, status);
    if (res.status < 0) res.status = status;
    if (status == 503 && !res.has_header("Retry-After")) res.set_header("Retry-After", "1");
    if (L.cb.log) L.cb.log(req, res);
    lease.reset();
    cur = Request{};
    if (keep_alive) return write(to_beast(std::move(res), true, false), true);
    parser.reset();
    out = to_beast(std::move(res), false, false);
    stream.expires_after(std::chrono::seconds(L.opts.write_seconds));
    bhttp::async_write(stream, *out.text, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->out = Answer{};
      if (!ec) self->linger();
    });
  }

  // Refused with "Connection: close": stop sending and read what is still coming for a moment,
  // so that a body on its way does not turn the close into a reset that swallows the answer.
  // The deadline is absolute: a body dripped for ever does not keep the connection.
  void linger() {
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    buffer.consume(buffer.size());
    if (buffer.capacity() > kKeptBuffer) buffer.shrink_to_fit();
    stream.expires_at(Clock::now() + std::chrono::milliseconds(L.opts.linger_ms));
    drop_incoming();
  }

  void drop_incoming() {
    stream.async_read_some(buffer.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (!ec) self->drop_incoming();
    });
  }
};

void Listener::Impl::on_accept(beast::error_code ec, tcp::socket s) {
  if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
  if (ec) {
    if ((ec == net::error::no_descriptors || ec.value() == ENFILE) && shed_one()) {
      static std::atomic<bool> told{false};
      if (!told.exchange(true)) std::fprintf(stderr, "limite de descritores abertos atingido: conexões recusadas\n");
      return do_accept();
    }
    accept_pause.expires_after(std::chrono::milliseconds(50));
    accept_pause.async_wait([this](beast::error_code e) {
      if (!e) do_accept();
    });
    return;
  }
  beast::error_code e2;
  auto ep = s.remote_endpoint(e2);
  if (!e2 && !stopping.load()) {
    auto ip = ep.address();
    if (ip.is_v6() && ip.to_v6().is_v4_mapped()) ip = net::ip::make_address_v4(net::ip::v4_mapped, ip.to_v6());
    std::string group;
    if (ip.is_v4()) {
      auto b = ip.to_v4().to_bytes();
      group = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + ".0/24";
    } else {
      auto b = ip.to_v6().to_bytes();
      for (size_t i = 8; i < b.size(); ++i) b[i] = 0;
      group = net::ip::address_v6(b).to_string() + "/64";
    }
    s.set_option(tcp::no_delay(true), e2);
    if (auto session = admit(std::move(s), ip.to_string(), group)) session->start();
  }
  // A refused socket closes here.
  do_accept();
}

std::shared_ptr<Listener::Impl::Session> Listener::Impl::admit(tcp::socket&& s, const std::string& addr,
                                                               const std::string& group) {
  std::shared_ptr<Session> idle_victim, group_victim;  // dropped after the lock below
  std::lock_guard lock(reg_mu);
  auto& n = per_address[addr];
  if (n >= opts.max_connections_per_address) {
    if (n == 0) per_address.erase(addr);
    return nullptr;
  }
  const size_t cap = opts.max_connections;
  const size_t near = cap - cap / 10;
  size_t live = sessions.size() - closing;
  if (live >= near && !idle_order.empty()) {
    idle_victim = evict_locked(idle_order.front());
    --live;
  }
  if (live >= cap) {
    // None idle: the largest group gives up one connection to a newcomer of a smaller one.
    std::string largest;
    size_t most = 0;
    for (auto& [g, c] : per_group)
      if (c > most) most = c, largest = g;
    auto mine = per_group.find(group);
    size_t have = mine == per_group.end() ? 0 : mine->second;
    Session* victim = nullptr;
    if (most > have + 1)
      for (auto& [p, w] : sessions)
        if (!p->evicted && p->group == largest) {
          victim = p;
          break;
        }
    if (!victim) {
      if (n == 0) per_address.erase(addr);
      return nullptr;
    }
    group_victim = evict_locked(victim);
  }
  ++n;
  ++per_group[group];
  auto session = std::make_shared<Session>(*this, std::move(s), addr, group);
  sessions.emplace(session.get(), session);
  return session;
}

std::shared_ptr<Listener::Impl::Session> Listener::Impl::evict_locked(Session* victim) {
  if (victim->evicted) return nullptr;
  victim->evicted = true;
  ++closing;
  if (victim->listed_idle) {
    idle_order.erase(victim->idle_pos);
    victim->listed_idle = false;
  }
  auto it = sessions.find(victim);
  if (it == sessions.end()) return nullptr;
  auto v = it->second.lock();
  if (v) net::post(v->stream.get_executor(), [v] { v->close_now(); });
  return v;
}

void Listener::Impl::leave(Session* s) {
  std::lock_guard lock(reg_mu);
  sessions.erase(s);
  if (s->evicted) --closing;
  if (s->listed_idle) idle_order.erase(s->idle_pos);
  s->listed_idle = false;
  if (auto it = per_address.find(s->remote); it != per_address.end() && --it->second == 0) per_address.erase(it);
  if (auto it = per_group.find(s->group); it != per_group.end() && --it->second == 0) per_group.erase(it);
}

void Listener::Impl::set_idle(Session* s, bool idle) {
  std::lock_guard lock(reg_mu);
  if (s->evicted || idle == s->listed_idle) return;
  if (idle)
    s->idle_pos = idle_order.insert(idle_order.end(), s);
  else
    idle_order.erase(s->idle_pos);
  s->listed_idle = idle;
}

void Listener::Impl::begin_drain() {
  if (draining) return;
  draining = true;
  stopping.store(true);
  beast::error_code ec;
  acceptor.close(ec);
  accept_pause.cancel();
  signals.cancel(ec);
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(reg_mu);
    for (auto& [p, w] : sessions)
      if (auto s = w.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) net::post(s->stream.get_executor(), [s] { s->on_drain(); });
  drain_deadline = Clock::now() + std::chrono::seconds(opts.drain_seconds);
  drain_tick();
}

void Listener::Impl::worker_loop(Lane& l) {
  while (true) {
    Job job;
    {
      std::unique_lock lock(l.mu);
      l.cv.wait(lock, [&l] { return l.stop || !l.first.empty() || !l.queue.empty(); });
      auto& q = !l.first.empty() ? l.first : l.queue;
      if (q.empty()) return;
      job = std::move(q.front());
      q.pop_front();
    }
    if (job.session->gone.load()) {
      // The client left while the request waited: nobody would read the answer.
      auto s = std::move(job.session);
      net::post(s->stream.get_executor(), [s] { s->complete(Answer{}, false); });
      continue;
    }
    Response res;
    try {
      cb.handle(job.req, res);
    } catch (...) {
      res = Response{};
      if (cb.refuse) cb.refuse(job.req, res, 500);
    }
    if (res.status < 0) res.status = 200;
    if (cb.log) cb.log(job.req, res);
    auto answer = to_beast(std::move(res), job.keep_alive, job.head_only);
    bool keep_alive = job.keep_alive;
    auto s = std::move(job.session);
    job = Job{};  // the body and its share of the budget go now
    net::post(s->stream.get_executor(),
              [s, answer = std::move(answer), keep_alive]() mutable { s->complete(std::move(answer), keep_alive); });
  }
}

Listener::Listener(ListenerOptions opts, ListenerCallbacks cb) : impl_(std::make_unique<Impl>(opts, std::move(cb))) {}

Listener::~Listener() = default;

int Listener::bind(const std::string& host, int port) {
  auto& I = *impl_;
  beast::error_code ec;
  tcp::resolver resolver(I.ioc);
  auto results = resolver.resolve(host.empty() ? "0.0.0.0" : host, std::to_string(port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec) return -1;
  for (auto& r : results) {
    beast::error_code e;
    I.acceptor.open(r.endpoint().protocol(), e);
    if (e) continue;
    I.acceptor.set_option(net::socket_base::reuse_address(true), e);
    I.acceptor.bind(r.endpoint(), e);
    if (!e) I.acceptor.listen(net::socket_base::max_listen_connections, e);
    if (!e) {
      I.acceptor.native_non_blocking(true, e);
      // Caught from here on (asio keeps one that arrives before run() for it).
      I.signals.add(SIGINT, e);
      I.signals.add(SIGTERM, e);
      return I.acceptor.local_endpoint().port();
    }
    I.acceptor.close(e);
  }
  return -1;
}

void Listener::run() {
  auto& I = *impl_;
  if (!I.acceptor.is_open()) return;
  // Keep room under the descriptor limit for the database, files and the spare.
  uint64_t fds = raise_open_file_limit();
  if (fds > 128) I.opts.max_connections = std::min<size_t>(I.opts.max_connections, size_t(fds - 96));
  I.spare_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  I.signals.async_wait([&I](beast::error_code ec, int) {
    if (!ec) I.begin_drain();
  });
  I.do_accept();

  std::vector<std::thread> workers;
  for (int i = 0; i < std::max(1, I.opts.workers); ++i) workers.emplace_back([&I] { I.worker_loop(I.lane); });
  for (int i = 0; i < I.opts.slow_workers; ++i) workers.emplace_back([&I] { I.worker_loop(I.slow_lane); });
  std::vector<std::thread> io;
  for (int i = 1; i < std::max(1, I.opts.io_threads); ++i) io.emplace_back([&I] { I.ioc.run(); });
  I.ioc.run();
  for (auto& t : io) t.join();
  for (Impl::Lane* l : {&I.lane, &I.slow_lane}) {
    {
      std::lock_guard lock(l->mu);
      l->stop = true;
      l->queue.clear();
      l->first.clear();
    }
    l->cv.notify_all();
  }
  for (auto& t : workers) t.join();
}

void Listener::stop() {
  auto& I = *impl_;
  net::post(I.strand, [&I] { I.begin_drain(); });
}

uint64_t raise_open_file_limit() {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return 0;
  if (rl.rlim_cur < rl.rlim_max) {
    rlimit want = rl;
    want.rlim_cur = rl.rlim_max == RLIM_INFINITY ? std::max<rlim_t>(rl.rlim_cur, 1 << 20) : rl.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &want) == 0) rl = want;
  }
  return rl.rlim_cur == RLIM_INFINITY ? (uint64_t{1} << 20) : uint64_t(rl.rlim_cur);
}

}  // namespace tw::http

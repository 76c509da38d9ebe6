// What stands between a login form and the password hash: failures counted per user and per
// address with delays that grow with them, and a small bound on hashes running at once. Both
// live in this process's memory: a login attempt costs no database write, and a flood of them
// costs neither a database connection nor more than a few hashes' memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tw::domain {

struct LoginPolicy {
  int user_free = 5;        // failures of one user (any address) before delays start
  int user_max_delay = 30;  // seconds: the real user never waits longer than this
  int address_free = 20;    // failures from one address (any user) before delays start
  int address_max_delay = 15 * 60;
  int window = 15 * 60;      // failures older than this are forgotten
  size_t max_keys = 100000;  // memory bound of each table: past it the least recently seen key goes
};

// Failed logins per user (company code and user name, whether they exist or not) and per
// address. An attempt is counted as a failure when it starts, before the password is checked,
// so parallel attempts cannot all slip under the limit; a success takes it back.
class LoginGuard {
public:
  using Clock = std::chrono::steady_clock;
  explicit LoginGuard(LoginPolicy p = {}) : p_(p) {}

  // 0: go on (the attempt now counts as a failure); otherwise the seconds to wait.
  int begin(const std::string& user_key, const std::string& address, Clock::time_point now = Clock::now());
  // The password was wrong: the delay runs from now.
  void failed(const std::string& user_key, const std::string& address, Clock::time_point now = Clock::now());
  // The password was right: the user's failures are forgotten, the address's attempt taken back.
  void succeeded(const std::string& user_key, const std::string& address);
  // The password was not checked (server busy): the attempt is taken back.
  void abandoned(const std::string& user_key, const std::string& address);
  // No failure (nor attempt under way) from this address is remembered.
  bool clean(const std::string& address, Clock::time_point now = Clock::now());
  size_t remembered_addresses();

private:
  // Failures per key, with the keys in order of last use: a flood of new keys pushes out the
  // oldest ones, never the whole table (the failures of real users seen lately stay).
  using Order = std::list<std::string>;
  struct Entry {
    std::deque<Clock::time_point> times;
    Order::iterator pos;
  };
  struct Table {
    std::unordered_map<std::string, Entry> map;
    Order order;  // most recently used first
    Entry* find(const std::string& key);
    Entry& touch(const std::string& key);
    void erase(const std::string& key);
  };
  void prune(std::deque<Clock::time_point>& d, Clock::time_point now) const;
  int wait_for(Table& t, const std::string& key, int free, int max_delay, Clock::time_point now);
  static void count(Table& t, const std::string& key, Clock::time_point now);
  static void take_back(Table& t, const std::string& key);
  void bound(Table& t);

  LoginPolicy p_;
  std::mutex mu_;
  Table users_, addresses_;
};

LoginGuard& login_guard();
// "codigo\nusername", lower case: the same user however the name is typed.
std::string login_user_key(const std::string& codigo, const std::string& username);

// At most `running` hashes at once; a few more callers may wait a moment for a turn, the rest
// are told at once that the server is busy.
class HashGate {
public:
  HashGate(int running, int waiting) : running_(running), waiting_(waiting) {}
  class Slot {
  public:
    explicit Slot(HashGate* g) : g_(g) {}
    Slot(Slot&& o) noexcept : g_(o.g_) { o.g_ = nullptr; }
    Slot(const Slot&) = delete;
    ~Slot() {
      if (g_) g_->leave();
    }
    explicit operator bool() const { return g_ != nullptr; }

  private:
    HashGate* g_;
  };
  // `first`: a caller to serve before the others (a login from an address that never failed);
  // it waits in a line of its own and takes the next free turn.
  Slot enter(std::chrono::milliseconds patience = std::chrono::seconds(5), bool first = false);

private:
  void leave();
  std::mutex mu_;
  std::condition_variable cv_;
  int running_, waiting_;
  int busy_ = 0, queued_ = 0, queued_first_ = 0;
};

// Password checks at once: `configured`, or when 0 half the processors (1 to 4).
int hashes_at_once(int configured);
// The process's gate of hashes_at_once(configured) checks, read on first use.
HashGate& hash_gate(int configured);

}  // namespace tw::domain

/*
 * Throttles logins in two independent steps: a guard that turns recent failure times into a wait,
 * and a gate that limits how many hashes run together. An attempt enters through begin, which
 * records it under both the user and the address, and is then closed by failed, succeeded or
 * abandoned with the same two keys. Each public guard method takes the one mutex and the private
 * helpers expect it held. The gate has its own mutex, and a slot gives its turn back when
 * destroyed.
 */
#include "domain/login_guard.h"

#include <algorithm>
#include <thread>

#include "domain/usuarios.h"

namespace tw::domain {

LoginGuard::Entry* LoginGuard::Table::find(const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// Finds or creates the entry and moves its key to the front of the list. Map and list must hold
// the same keys, since pos is what lets erase and splice work without searching; splice keeps list
// iterators valid.
LoginGuard::Entry& LoginGuard::Table::touch(const std::string& key) {
  auto [it, added] = map.try_emplace(key);
  if (added) {
    order.push_front(key);
  } else {
    order.splice(order.begin(), order, it->second.pos);
  }
  it->second.pos = order.begin();
  return it->second;
}

void LoginGuard::Table::erase(const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return;
  order.erase(it->second.pos);
  map.erase(it);
}

// Times are appended in order, so the expired ones are at the front and the loop can stop at the
// first recent one.
void LoginGuard::prune(std::deque<Clock::time_point>& d, Clock::time_point now) const {
  while (!d.empty() && now - d.front() > std::chrono::seconds(p_.window)) d.pop_front();
}

int LoginGuard::wait_for(Table& t, const std::string& key, int free, int max_delay, Clock::time_point now) {
  Entry* e = t.find(key);
  if (!e) return 0;
  t.order.splice(t.order.begin(), t.order, e->pos);  // seen again: the last to go
  prune(e->times, now);
  int n = static_cast<int>(e->times.size());
  // Nothing recent is left, so the key is dropped and stops using up the table's bound. The entry
  // pointer is dead after this.
  if (n == 0) {
    t.erase(key);
    return 0;
  }
  if (n < free) return 0;
  // 2 s after reaching the limit, doubling with each further failure.
  int64_t delay = std::min<int64_t>(max_delay, int64_t{2} << std::min(n - free, 20));
  // The delay runs from the latest failure. With free = 5 and a cap of 30, five failures give 2 s,
  // six give 4, eight give 16, and nine give 32 cut to 30.
  auto ready = e->times.back() + std::chrono::seconds(delay);
  if (now >= ready) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ready - now).count();
  // Rounds up, so 1 ms left is reported as 1 s and never as 0, which would mean go on.
  return static_cast<int>((ms + 999) / 1000);
}

void LoginGuard::count(Table& t, const std::string& key, Clock::time_point now) {
  auto& d = t.touch(key).times;
  d.push_back(now);
  if (d.size() > 64) d.pop_front();  // enough to reach the longest delay
}

void LoginGuard::take_back(Table& t, const std::string& key) {
  Entry* e = t.find(key);
  if (!e) return;
  if (!e->times.empty()) e->times.pop_back();
  if (e->times.empty()) t.erase(key);
}

void LoginGuard::bound(Table& t) {
  while (!t.order.empty() && t.map.size() >= p_.max_keys) t.erase(t.order.back());
}

int LoginGuard::begin(const std::string& user_key, const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mu_);
  // Both tables are consulted and the longer wait wins. A refused attempt returns before count, so
  // retrying early does not lengthen the delay.
  int wait = std::max(wait_for(addresses_, address, p_.address_free, p_.address_max_delay, now),
                      wait_for(users_, user_key, p_.user_free, p_.user_max_delay, now));
  if (wait > 0) return wait;
  // Room is made only for a new key, and before it is inserted, so the newcomer cannot be the one
  // pushed out. The lookup is repeated because wait_for may just have erased an expired entry.
  if (!users_.find(user_key)) bound(users_);
  if (!addresses_.find(address)) bound(addresses_);
  count(users_, user_key, now);
  count(addresses_, address, now);
  return 0;
}

void LoginGuard::failed(const std::string& user_key, const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mu_);
  for (auto* t : {&users_, &addresses_}) {
    Entry* e = t->find(t == &users_ ? user_key : address);
    // begin already counted this attempt, so only its time moves forward. The entry may be gone by
    // now, evicted or cleared by a success; max keeps an older now from shortening the delay.
    if (e && !e->times.empty()) e->times.back() = std::max(e->times.back(), now);
  }
}

void LoginGuard::succeeded(const std::string& user_key, const std::string& address) {
  std::lock_guard lock(mu_);
  users_.erase(user_key);
  take_back(addresses_, address);
}

void LoginGuard::abandoned(const std::string& user_key, const std::string& address) {
  std::lock_guard lock(mu_);
  take_back(users_, user_key);
  take_back(addresses_, address);
}

// Ask this before begin, which records a time for the address and so makes the answer false.
bool LoginGuard::clean(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mu_);
  Entry* e = addresses_.find(address);
  if (!e) return true;
  prune(e->times, now);
  if (!e->times.empty()) return false;
  addresses_.erase(address);
  return true;
}

size_t LoginGuard::remembered_addresses() {
  std::lock_guard lock(mu_);
  return addresses_.map.size();
}

LoginGuard& login_guard() {
  static LoginGuard guard;
  return guard;
}

std::string login_user_key(const std::string& codigo, const std::string& username) {
  std::string c = codigo;
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  return c + "\n" + username_key(username);
}

HashGate::Slot HashGate::enter(std::chrono::milliseconds patience, bool first) {
  std::unique_lock lock(mu_);
  if (first) {
    // Its own line, of the same length: a flood never fills it, and it goes before the others.
    if (busy_ >= running_) {
      if (queued_first_ >= waiting_) return Slot(nullptr);
      ++queued_first_;
      bool turn = cv_.wait_for(lock, patience, [this] { return busy_ < running_; });
      --queued_first_;
      if (!turn) return Slot(nullptr);
    }
  } else if (busy_ >= running_ || queued_first_ > 0) {
    if (queued_ >= waiting_) return Slot(nullptr);
    ++queued_;
    bool turn = cv_.wait_for(lock, patience, [this] { return busy_ < running_ && queued_first_ == 0; });
    --queued_;
    if (!turn) return Slot(nullptr);
  }
  ++busy_;
  return Slot(this);
}

void HashGate::leave() {
  {
    std::lock_guard lock(mu_);
    --busy_;
  }
  // Both lines share one condition variable, so waking a single thread could pick one whose
  // condition is still false and leave the free turn unused.
  cv_.notify_all();
}

int hashes_at_once(int configured) {
  // Half the processors: hashes must never take every core from the requests of those logged in.
  return configured > 0 ? configured : std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
}

HashGate& hash_gate(int configured) {
  // Built once: the first call's configured value stays for the whole process and later values are
  // ignored. One hash at once allows 8 waiting in each line, four allow 16.
  static HashGate gate = [configured] {
    int n = hashes_at_once(configured);
    return HashGate(n, std::max(8, 4 * n));
  }();
  return gate;
}

}  // namespace tw::domain

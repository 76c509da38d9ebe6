#include "domain/login_guard.h"

#include <algorithm>
#include <thread>

#include "domain/usuarios.h"

namespace tw::domain {

void LoginGuard::prune(std::deque<Clock::time_point>& d, Clock::time_point now) const {
  while (!d.empty() && now - d.front() > std::chrono::seconds(p_.window)) d.pop_front();
}

int LoginGuard::wait_for(Table& t, const std::string& key, int free, int max_delay, Clock::time_point now) {
  auto it = t.find(key);
  if (it == t.end()) return 0;
  prune(it->second, now);
  int n = static_cast<int>(it->second.size());
  if (n < free) return 0;
  // 2 s after reaching the limit, doubling with each further failure.
  int64_t delay = std::min<int64_t>(max_delay, int64_t{2} << std::min(n - free, 20));
  auto ready = it->second.back() + std::chrono::seconds(delay);
  if (now >= ready) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ready - now).count();
  return static_cast<int>((ms + 999) / 1000);
}

void LoginGuard::count(Table& t, const std::string& key, Clock::time_point now) {
  auto& d = t[key];
  d.push_back(now);
  if (d.size() > 64) d.pop_front();  // enough to reach the longest delay
}

void LoginGuard::take_back(Table& t, const std::string& key) {
  auto it = t.find(key);
  if (it == t.end()) return;
  if (!it->second.empty()) it->second.pop_back();
  if (it->second.empty()) t.erase(it);
}

void LoginGuard::bound(Table& t, Clock::time_point now) {
  if (t.size() < p_.max_keys) return;
  for (auto it = t.begin(); it != t.end();) {
    prune(it->second, now);
    it = it->second.empty() ? t.erase(it) : std::next(it);
  }
  if (t.size() >= p_.max_keys) t.clear();
}

int LoginGuard::begin(const std::string& user_key, const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mu_);
  int wait = std::max(wait_for(addresses_, address, p_.address_free, p_.address_max_delay, now),
                      wait_for(users_, user_key, p_.user_free, p_.user_max_delay, now));
  if (wait > 0) return wait;
  bound(users_, now);
  bound(addresses_, now);
  count(users_, user_key, now);
  count(addresses_, address, now);
  return 0;
}

void LoginGuard::failed(const std::string& user_key, const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mu_);
  for (auto* t : {&users_, &addresses_}) {
    auto it = t->find(t == &users_ ? user_key : address);
    if (it != t->end() && !it->second.empty()) it->second.back() = std::max(it->second.back(), now);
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

LoginGuard& login_guard() {
  static LoginGuard guard;
  return guard;
}

std::string login_user_key(const std::string& codigo, const std::string& username) {
  std::string c = codigo;
  std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  return c + "\n" + username_key(username);
}

HashGate::Slot HashGate::enter(std::chrono::milliseconds patience) {
  std::unique_lock lock(mu_);
  if (busy_ >= running_) {
    if (queued_ >= waiting_) return Slot(nullptr);
    ++queued_;
    bool turn = cv_.wait_for(lock, patience, [this] { return busy_ < running_; });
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
  cv_.notify_one();
}

int hashes_at_once(int configured) {
  // Half the processors: hashes must never take every core from the requests of those logged in.
  return configured > 0 ? configured : std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
}

HashGate& hash_gate(int configured) {
  static HashGate gate = [configured] {
    int n = hashes_at_once(configured);
    return HashGate(n, std::max(8, 4 * n));
  }();
  return gate;
}

}  // namespace tw::domain

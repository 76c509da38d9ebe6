#include "domain/auth.h"

#include "domain/prioridade.h"

#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tw::domain {

namespace {

// A password hash holds a core for tens of milliseconds. It runs on a thread of its own in the
// idle scheduling class and the caller waits for it: on a busy machine the requests of the users
// already signed in (lists, orders, payments) come first, and a flood of logins or a run of
// password changes only takes what they leave. A nice value alone is not enough: at nice 19 a
// hash still took its full share of a core beside the list requests (list p99 26x of alone under
// ten wrong logins a second from changing addresses, against 2.2x in the idle class).
// The idle class gets nothing while any other thread wants the core, so a machine kept busy
// (a backup, another program) would leave a login waiting for ever. A check made under a
// HashUrgency (domain/prioridade.h) runs in the normal class at nice 10 from the start; another
// not done within kIdleGrace is moved there when the system allows it (leaving the idle class
// needs CAP_SYS_NICE or a RLIMIT_NICE that permits nice 10).
constexpr auto kIdleGrace = std::chrono::milliseconds(250);
constexpr int kUrgentNice = 10;
thread_local bool t_urgent = false;

template <class F>
auto em_prioridade_baixa(F&& fn) -> decltype(fn()) {
  std::optional<decltype(fn())> out;
  std::exception_ptr erro;
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  long tid = 0;
  const bool urgent = t_urgent;
  std::thread t([&] {
#if defined(__linux__)
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    if (urgent) {
      // Raising one's own nice value needs no privilege.
      setpriority(PRIO_PROCESS, self, kUrgentNice);
    } else {
      {
        // Known before the class changes: an idle thread may not run again for a long while.
        std::lock_guard lock(mu);
        tid = static_cast<long>(self);
      }
      // Lowering one's own priority needs no privilege; the thread ends with the hash. Where the
      // idle class is refused (some container policies), the lowest nice value stands in.
      sched_param none{};
      if (sched_setscheduler(0, SCHED_IDLE, &none) != 0) setpriority(PRIO_PROCESS, self, 19);
    }
#endif
    try {
      out.emplace(fn());
    } catch (...) {
      erro = std::current_exception();
    }
    std::lock_guard lock(mu);
    done = true;
    cv.notify_all();
  });
  {
    std::unique_lock lock(mu);
    if (!urgent && !cv.wait_for(lock, kIdleGrace, [&] { return done; }) && tid > 0) {
#if defined(__linux__)
      // Raising the nice value first: leaving the idle class is allowed at a nice value the
      // process may hold, and this one only lowers the thread's claim.
      setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kUrgentNice);
      sched_param normal{};
      sched_setscheduler(static_cast<pid_t>(tid), SCHED_OTHER, &normal);
#endif
    }
  }
  t.join();
  if (erro) std::rethrow_exception(erro);
  return std::move(*out);
}

}  // namespace

HashUrgency::HashUrgency() : before_(t_urgent) { t_urgent = true; }
HashUrgency::~HashUrgency() { t_urgent = before_; }

void crypto_init() {
  static const int rc = sodium_init();
  if (rc < 0) throw std::runtime_error("libsodium não inicializou");
}

std::string hash_password(const std::string& password) {
  crypto_init();
  return em_prioridade_baixa([&] {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
      throw std::runtime_error("sem memória para o hash da senha");
    return std::string(out);
  });
}

bool verify_password(const std::string& hash, const std::string& password) {
  crypto_init();
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return em_prioridade_baixa(
      [&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
}

std::string random_token(size_t bytes) {
  crypto_init();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string token_hash(const std::string& token) {
  crypto_init();
  unsigned char h[32];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

std::string random_password(size_t chars) {
  crypto_init();
  static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  for (size_t i = 0; i < chars; ++i) out += alphabet[randombytes_uniform(sizeof alphabet - 1)];
  return out;
}

namespace {

void successor_key(const std::string& refresh_token, unsigned char key[crypto_secretbox_KEYBYTES]) {
  static const std::string ctx = "tidewell-sessao-sucessora";
  crypto_generichash(key, crypto_secretbox_KEYBYTES, reinterpret_cast<const unsigned char*>(refresh_token.data()),
                     refresh_token.size(), reinterpret_cast<const unsigned char*>(ctx.data()), ctx.size());
}

}  // namespace

std::string seal_successor(const std::string& refresh_token, const NewSession& next) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  successor_key(refresh_token, key);
  const std::string plain = next.session_token + "\n" + next.refresh_token;
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), out, key);
  sodium_memzero(key, sizeof key);
  std::string hex(box.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), out, box.size());
  hex.pop_back();
  return hex;
}

std::optional<NewSession> open_successor(const std::string& refresh_token, const std::string& hex) {
  std::string box(hex.size() / 2, '\0');
  size_t len = 0;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), hex.data(), hex.size(), nullptr, &len,
                     nullptr) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  unsigned char key[crypto_secretbox_KEYBYTES];
  successor_key(refresh_token, key);
  const auto* in = reinterpret_cast<const unsigned char*>(box.data());
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                      len - crypto_secretbox_NONCEBYTES, in, key);
  sodium_memzero(key, sizeof key);
  if (rc != 0) return std::nullopt;
  auto nl = plain.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  return NewSession{plain.substr(0, nl), plain.substr(nl + 1)};
}

}  // namespace tw::domain

// paintwait <title> <settle-ms> -- <program> [args...]
// Starts the program, finds its top-level window by exact title, and reports
//   first_paint_ms: from exec until the window shows more than a few distinct colours
//   peak_rss_kib:   the largest sum of RSS over the program and all its descendants, from start
//                   until <settle-ms> after the first paint (statm: cheap, does not stall them)
//   peak_pss_kib:   the same for PSS (shared pages split), sampled only after the first paint
//                   because reading smaps takes each process's memory-map lock
// then ends the program with SIGTERM; no paint within the bench step's time-out is an error.
// Output: "first_paint_ms=<n> peak_pss_kib=<n> peak_rss_kib=<n>".
// The paint check reads three thin strips of the window, not all of it, to stay out of the way.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

using Clock = std::chrono::steady_clock;

static std::string window_name(Display* d, Window w) {
  static Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  static Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
  }
  return name;
}

static Window find_window(Display* d, Window root, const std::string& title) {
  Window r, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &r, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && window_name(d, children[i]) == title)
      found = children[i];
    else
      found = find_window(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

static int distinct_colours(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.height < 64) return 0;
  std::unordered_set<unsigned long> seen;
  for (int top : {8, a.height / 4, a.height / 2}) {
    XImage* img = XGetImage(d, w, 0, top, a.width, 16, AllPlanes, ZPixmap);
    if (!img) continue;
    for (int y = 0; y < 16; y += 2)
      for (int x = 0; x < a.width; x += 2) seen.insert(XGetPixel(img, x, y));
    XDestroyImage(img);
  }
  return static_cast<int>(seen.size());
}

// The program and all its descendants, from one pass over /proc.
static std::vector<int> tree(int root) {
  std::vector<std::pair<int, int>> parent_of;  // (pid, ppid)
  DIR* dir = opendir("/proc");
  while (dirent* e = readdir(dir)) {
    const int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid = 0;
    rest >> state >> ppid;
    parent_of.emplace_back(pid, ppid);
  }
  closedir(dir);
  std::vector<int> pids{root};
  for (std::size_t i = 0; i < pids.size(); ++i)
    for (const auto& [pid, ppid] : parent_of)
      if (ppid == pids[i]) pids.push_back(pid);
  return pids;
}

static long rss_kib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static long pss_kib(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value;
  std::string unit;
  while (in >> key) {
    if (key == "Pss:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 16, '\n');
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: paintwait <title> <settle-ms> -- <program> [args...]\n");
    return 2;
  }
  const std::string title = argv[1];
  const int settle_ms = std::atoi(argv[2]);
  // No paint by then ends the run with an error: the bench step's time-out (BENCH_STEP_TIMEOUT
  // seconds) less a little, so that this message comes before the step is killed; else 60 s.
  const char* step = std::getenv("BENCH_STEP_TIMEOUT");
  const long limit_ms = step && std::atol(step) > 10 ? std::atol(step) * 1000 - 5000 : 60000;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  // windows come and go while we walk the tree; a vanished one is simply skipped
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const auto t0 = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  long peak_pss = 0, peak_rss = 0, first_paint = -1;
  Window w = 0;
  auto next_sample = t0;
  while (true) {
    const auto now = Clock::now();
    const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - t0).count();
    if (ms > limit_ms) break;
    if (now >= next_sample) {
      long rss = 0, pss = 0;
      for (int p : tree(child)) {
        rss += rss_kib(p);
        if (first_paint >= 0) pss += pss_kib(p);
      }
      peak_rss = std::max(peak_rss, rss);
      peak_pss = std::max(peak_pss, pss);
      next_sample = now + std::chrono::milliseconds(first_paint >= 0 ? 200 : 100);
    }
    if (first_paint < 0) {
      if (!w) w = find_window(d, DefaultRootWindow(d), title);
      if (w && distinct_colours(d, w) > 8) first_paint = ms;
    } else if (ms > first_paint + settle_ms) {
      break;
    }
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "paintwait: %s exited early (status %d)\n", argv[4], status);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child, SIGTERM);
  int status;
  waitpid(child, &status, 0);
  XCloseDisplay(d);
  if (first_paint < 0) {
    std::fprintf(stderr, "paintwait: %s: no paint within %ld s\n", argv[4], limit_ms / 1000);
    return 1;
  }
  std::printf("first_paint_ms=%ld peak_pss_kib=%ld peak_rss_kib=%ld\n", first_paint, peak_pss, peak_rss);
  return 0;
}

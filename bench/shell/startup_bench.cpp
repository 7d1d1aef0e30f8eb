// Start-up, memory and idle CPU of the program beside a bare web view, in one run:
//
//   startup_bench <runs> <idle seconds> -- <program> [args] -- <floor program> [args]
//
// For each program and run: the time from starting it to its first top-level window being
// mapped (seen through the X server), then, after the idle time, the resident memory of its whole
// process tree (WebKit's web and network processes included) and the CPU time that tree used
// during a further 10 s at rest. Prints medians side by side and the ratios to the floor.

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double startup_ms = 0;
  double rss_mib = 0;
  double idle_cpu_percent = 0;
};

// Parent of every process, and the tree under `root`.
std::vector<pid_t> process_tree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    children.emplace(parent, std::stoi(name));
  }
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

double rss_mib(const std::vector<pid_t>& tree) {
  double kib = 0;
  for (pid_t pid : tree) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmRSS:")) kib += std::stod(line.substr(6));
    }
  }
  return kib / 1024.0;
}

double cpu_seconds(const std::vector<pid_t>& tree) {
  double ticks = 0;
  for (pid_t pid : tree) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 13; ++i) rest >> field;  // up to minflt..cmajflt
    double utime = 0, stime = 0;
    rest >> utime >> stime;
    ticks += utime + stime;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Sample measure(const std::vector<std::string>& command, int idle_seconds) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("no X display");
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Sample sample;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) break;
  }
  sample.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  XCloseDisplay(display);

  std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
  auto tree = process_tree(pid);
  sample.rss_mib = rss_mib(tree);
  const double cpu_before = cpu_seconds(tree);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  sample.idle_cpu_percent = (cpu_seconds(process_tree(pid)) - cpu_before) * 10.0;

  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  for (pid_t child : tree) kill(child, SIGKILL);
  return sample;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto split = std::find(args.begin(), args.end(), "--");
  const auto second = split == args.end() ? args.end() : std::find(split + 1, args.end(), "--");
  if (args.size() < 2 || split != args.begin() + 2 || second == args.end()) {
    std::cerr
        << "usage: startup_bench <runs> <idle seconds> -- <program> [args] -- <floor> [args]\n";
    return 2;
  }
  const int runs = std::stoi(args[0]);
  const int idle = std::stoi(args[1]);
  const std::vector<std::vector<std::string>> programs = {{split + 1, second},
                                                          {second + 1, args.end()}};
  std::vector<std::vector<Sample>> samples(2);
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p)
      samples[p].push_back(measure(programs[p], idle));
  }
  const auto column = [&](std::size_t p, double Sample::*field) {
    std::vector<double> values;
    for (const auto& s : samples[p]) values.push_back(s.*field);
    return median(values);
  };
  std::printf("%-28s %12s %12s %8s\n", "median of runs", "program", "bare view", "ratio");
  const struct {
    const char* name;
    double Sample::*field;
  } rows[] = {{"start-up to window shown ms", &Sample::startup_ms},
              {"resident memory MiB", &Sample::rss_mib},
              {"idle CPU % of one core", &Sample::idle_cpu_percent}};
  for (const auto& row : rows) {
    const double program = column(0, row.field), floor = column(1, row.field);
    std::printf("%-28s %12.1f %12.1f %8.2f\n", row.name, program, floor,
                floor > 0 ? program / floor : 0.0);
  }
  return 0;
}

// An Xvfb server of a given size for the benchmarks, on a display number of
// its own (-displayfd), ended with the benchmark.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

class VirtualScreen {
 public:
  // Starts Xvfb at `width` × `height` × 24; display() is empty when it failed.
  VirtualScreen(int width, int height) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeEnds[1]);
    std::vector<std::string> words = {"Xvfb",  "-displayfd", fd,         "-screen", "0",
                                      size,    "-nolisten",  "tcp",      "-noreset"};
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const bool started =
        posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, arguments.data(), environ) == 0;
    close(pipeEnds[1]);
    if (!started) {
      close(pipeEnds[0]);
      return;
    }
    std::string number;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  ~VirtualScreen() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  const std::string& display() const { return m_display; }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

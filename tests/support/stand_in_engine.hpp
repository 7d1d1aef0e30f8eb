#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelu::testing {

// A stand-in Docker engine on a Unix socket of its own: it records the exact bytes of every
// request and answers each with a scripted answer. For what a real engine cannot be made to
// show: exact request bytes, odd bodies, a head that never comes.
//
// Thread contract: any thread; the engine serves on a thread of its own until destroyed.
class StandInEngine {
 public:
  // One scripted answer: its bytes in pieces, sent with `pause` between them. With
  // `hold_open` the connection is kept open after the last piece until the client closes it.
  struct Answer {
    std::vector<std::string> pieces;
    std::chrono::milliseconds pause{0};
    bool hold_open = false;
  };

  StandInEngine();
  ~StandInEngine();

  std::string address() const { return address_; }

  // Answers for the next requests, in order; the last one repeats once the others are used.
  void answer_with(std::vector<Answer> answers);
  // The raw bytes of each request received so far (head and body).
  std::vector<std::string> requests() const;

  // A complete answer with Content-Length.
  static Answer reply(unsigned status, std::string body,
                      std::string content_type = "application/json");
  // A chunked answer, one chunk per piece, sent with `pause` between them.
  static Answer chunked(unsigned status, std::vector<std::string> chunks,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(0));

 private:
  struct Impl;
  std::string address_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelu::testing

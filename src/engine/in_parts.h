#pragma once
// Work split into parts run on threads of their own, the first on the
// caller's: runInParts(parts, body) calls body(0) .. body(parts - 1), each
// on its own thread but the first, and returns when all are done. The first
// error of any part (in part order) is thrown again once all are done; the
// others are dropped. With parts <= 1 the body runs once, as body(0), on the
// caller's thread. `body` must be safe to call from several threads at once.
#include <exception>
#include <thread>
#include <vector>

namespace orv::engine {

template <class Body>
void runInParts(unsigned parts, const Body& body) {
  if (parts <= 1) {
    body(0u);
    return;
  }
  std::vector<std::exception_ptr> errors(parts);
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  for (unsigned p = 1; p < parts; ++p)
    threads.emplace_back([&, p] {
      try {
        body(p);
      } catch (...) {
        errors[p] = std::current_exception();
      }
    });
  try {
    body(0u);
  } catch (...) {
    errors[0] = std::current_exception();
  }
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace orv::engine

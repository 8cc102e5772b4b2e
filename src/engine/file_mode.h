#pragma once
// The process's file-creation mask, read without changing it. Setting the
// mask to 0 and back to learn it would let a file another thread creates
// meanwhile get mode 0666; so the mask is read from /proc/self/status, and
// where that is not to be had, from the value recorded when the program
// started (before any other thread) or last set through setFileCreationMask.
namespace orv::engine {

unsigned fileCreationMask();
// Sets the mask (umask) and records it; returns the mask it replaced.
unsigned setFileCreationMask(unsigned mask);

}  // namespace orv::engine

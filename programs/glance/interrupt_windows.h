// What an interruption leaves on Windows: nothing the run made. On Ctrl-C,
// Ctrl-Break or the console window's closing, the handler gives the running
// child (which had the same event on the shared console) a moment to end by
// itself, ends it otherwise, removes every file on the run's list and ends
// glance with STATUS_CONTROL_C_EXIT. The handler runs on a thread of its
// own: the list changes only while a ListHeld lives.
#pragma once

#include <windows.h>

#include <string>

namespace glance::interrupt {

// Installs the handler.
void Install();

// Keeps the handler out for the object's life, so that making a file and
// listing it, or starting a child and recording it, is one step to it.
class ListHeld {
 public:
  ListHeld();
  ListHeld(const ListHeld&) = delete;
  ListHeld& operator=(const ListHeld&) = delete;
  ~ListHeld();
};

// Adds a file to the list removed on an interruption; `held`, when given, is
// this run's open handle of it, closed before the file is removed. May throw
// std::bad_alloc; the list is then as it was.
void Add(const std::string& path, HANDLE held = nullptr);
// Takes a file off the list.
void Drop(const std::string& path);

// The child that runs now (null: none).
void SetChild(HANDLE child);

}  // namespace glance::interrupt

// The partial files of a Windows program, removed on Ctrl-C, Ctrl-Break and
// the console window's closing. A writer holds its partial file open without
// sharing, so not even the handler could remove it by name: the list keeps a
// handle of its own to each, with delete access, through which the handler
// marks the file for deletion; the system removes it as the process ends and
// its handles close.
#include <windows.h>

#include <cstring>

#include "lib/safe_output/live_partial_slots.h"
#include "lib/safe_output/partial_cleanup.h"
#include "support/output_names.h"

namespace safe_output {
namespace {

struct LivePartial {
  bool used;
  HANDLE held;
  char path[support::kMaxPathBytes + 1];
};
LivePartial gLive[kMaxLivePartials];

// Taken by the handler and never given back: the process ends in it.
CRITICAL_SECTION gLock;
INIT_ONCE gLockMade = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK MakeLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&gLock);
  return TRUE;
}

CRITICAL_SECTION* Lock() {
  InitOnceExecuteOnce(&gLockMade, MakeLock, nullptr, nullptr);
  return &gLock;
}

BOOL WINAPI RemoveLiveAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(Lock());
  for (LivePartial& live : gLive) {
    if (!live.used) continue;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(live.held, FileDispositionInfo, &disposition, sizeof disposition);
  }
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void RemovePartialsOnInterrupt() { SetConsoleCtrlHandler(RemoveLiveAndEnd, TRUE); }

BlockInterrupts::BlockInterrupts() { EnterCriticalSection(Lock()); }

BlockInterrupts::~BlockInterrupts() { LeaveCriticalSection(Lock()); }

bool AddLivePartial(const char* path, std::intptr_t file) {
  LivePartial* const live = FreeSlotFor(gLive, path);
  if (live == nullptr) return false;
  // A handle of the list's own: the writer's goes when its stream closes.
  HANDLE held = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(file), GetCurrentProcess(), &held, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  std::memcpy(live->path, path, std::strlen(path) + 1);
  live->held = held;
  live->used = true;
  return true;
}

void DropLivePartial(const char* path) {
  LivePartial* const live = SlotOf(gLive, path);
  if (live == nullptr) return;
  CloseHandle(live->held);
  live->used = false;
}

}  // namespace safe_output

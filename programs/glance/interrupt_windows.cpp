#include "programs/glance/interrupt_windows.h"

#include <algorithm>
#include <vector>

namespace glance::interrupt {
namespace {

// How long the child may take to end by itself, and then to end once it has
// been ended: the system allows a closing console window about five seconds.
constexpr DWORD kChildGraceMilliseconds = 2000;

struct Listed {
  std::string path;
  HANDLE held;
};

CRITICAL_SECTION gLock;
std::vector<Listed> gListed;
HANDLE gChild = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Never left: the process ends here, and the run may change nothing more.
  EnterCriticalSection(&gLock);
  if (gChild != nullptr && WaitForSingleObject(gChild, kChildGraceMilliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(gChild, STATUS_CONTROL_C_EXIT);
    WaitForSingleObject(gChild, kChildGraceMilliseconds);
  }
  for (const Listed& listed : gListed) {
    if (listed.held != nullptr) CloseHandle(listed.held);
    DeleteFileA(listed.path.c_str());
  }
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

void Install() {
  InitializeCriticalSection(&gLock);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

ListHeld::ListHeld() { EnterCriticalSection(&gLock); }

ListHeld::~ListHeld() { LeaveCriticalSection(&gLock); }

void Add(const std::string& path, HANDLE held) {
  const ListHeld listHeld;
  gListed.push_back({path, held});
}

void Drop(const std::string& path) {
  const ListHeld listHeld;
  const auto found =
      std::find_if(gListed.begin(), gListed.end(), [&](const Listed& listed) { return listed.path == path; });
  if (found != gListed.end()) gListed.erase(found);
}

void SetChild(HANDLE child) {
  const ListHeld listHeld;
  gChild = child;
}

}  // namespace glance::interrupt

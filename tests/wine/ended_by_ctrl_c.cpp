// Stands in for a repoll that Ctrl+C stopped: it ends as Windows ends a
// program on Ctrl+C.
#include <windows.h>

int main() {
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

#include "MemoryExplorer.h"

#include "Messages.h"
#include "tessaly_res.h"

namespace tessaly {

CMemoryExplorer::CMemoryExplorer(CDspLibrary& dsp) : CPropertyPage(IDD_MEMORY_EXPLORER), view_(dsp, nullptr) {}

BOOL CMemoryExplorer::OnInitDialog() {
    view_.SetPage(hwnd_);
    if (!view_.Create(hwnd_))
        return TRUE;
    RECT frame;
    GetDlgItem(IDC_STATIC_VIEW_FRAME).GetWindowRect(&frame);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&frame), 2);
    view_.MoveWindow(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    view_.ShowWindow(SW_SHOW);
    return TRUE;
}

bool CMemoryExplorer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case UM_DSPCALL:
        dspCalls_.push_back(static_cast<int>(wParam));
        result = 0;
        return true;
    case UM_MEMORYCHANGED:
        ++memoryChanges_;
        if (view_.IsWindow())
            view_.PostMessage(UM_MEMORYCHANGED, wParam, lParam);
        result = 0;
        return true;
    case UM_SELECTPATCH:
        if (wParam) {
            patch_ = *reinterpret_cast<const PatchChoice*>(wParam);
            ++patchChoices_;
        }
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace tessaly

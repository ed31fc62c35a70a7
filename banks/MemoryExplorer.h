// The Memory Explorer page: the memory view in its lower part. It passes "memory
// changed" on to the view and keeps the patch the view chose last.
#pragma once

#include <windows.h>

#include <vector>

#include <fw/PropertyPage.h>

#include "DspLibrary.h"
#include "MemoryView.h"

namespace tessaly {

class CMemoryExplorer : public fw::CPropertyPage {
public:
    explicit CMemoryExplorer(CDspLibrary& dsp);

    CMemoryView& View() { return view_; }
    // The wParam of every UM_DSPCALL received so far, in order; UM_MEMORYCHANGED count.
    const std::vector<int>& DspCalls() const { return dspCalls_; }
    int MemoryChanges() const { return memoryChanges_; }
    // The patch of the last UM_SELECTPATCH, and how many arrived.
    const PatchChoice& LastPatch() const { return patch_; }
    int PatchChoices() const { return patchChoices_; }

protected:
    BOOL OnInitDialog() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    CMemoryView view_;
    std::vector<int> dspCalls_;
    int memoryChanges_ = 0;
    PatchChoice patch_;
    int patchChoices_ = 0;
};

} // namespace tessaly

// The Memory Explorer page: the MIDI panel above (device menus, the on-screen keyboard,
// previews of the patch the memory view chooses, MIDI In passed on to MIDI Out) and the
// memory view below. While a guarded DSP call runs it lets go of the card's own ports.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <fw/CustomWindow.h>
#include <fw/MenuStrip.h>
#include <fw/PropertyPage.h>

#include "DspLibrary.h"
#include "MemoryView.h"
#include "MxMidi32.h"
#include "VirtualPiano.h"
#include "core/MidiPanel.h"

namespace tessaly {

class CMemoryExplorer;

// A hidden child window of the page that receives one port's notifications.
class CPortWindow : public fw::CCustomWindow {
public:
    bool Create(CMemoryExplorer& page, const char* title);

protected:
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    CMemoryExplorer* page_ = nullptr;
};

class CMemoryExplorer : public fw::CPropertyPage {
public:
    explicit CMemoryExplorer(CDspLibrary& dsp);
    ~CMemoryExplorer() override;

    CMemoryView& View() { return view_; }
    CVirtualPiano& Keyboard() { return keyboard_; }
    fw::CMenuStrip& MenuBar() { return menuBar_; }
    // The wParam of every UM_DSPCALL received so far, in order.
    const std::vector<int>& DspCalls() const { return dspCalls_; }
    // The patch of the last UM_SELECTPATCH, and how many arrived.
    const PatchChoice& LastPatch() const { return patch_; }
    int PatchChoices() const { return patchChoices_; }
    MXPORT OutputPort() const { return outPort_; }
    MXPORT InputPort() const { return inPort_; }
    // The chosen devices: -1 for none.
    int OutputDevice() const { return outDevice_; }
    int InputDevice() const { return inDevice_; }

    // Reads every event waiting at the input port (the library's notification).
    void OnMidiIn();

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    bool Checked(UINT id) const;
    void SetChecked(UINT id, bool on);
    HMENU DeviceMenu(bool output) const;
    std::string DeviceName(bool output, int device) const;
    // Opens the device (-1: none) on its side; false when it failed (the caller reports).
    bool OpenDevice(bool output, int device);
    void CloseDevice(bool output);
    void ShowChoice(bool output);
    // Chooses a device by menu id; reports a failure and falls back to none.
    void ChooseDevice(UINT id);
    // Reopens the chosen devices that are closed; lists the failed ones in 25000.
    void Reopen();
    void ChooseStored();
    LRESULT Check();
    LRESULT Play(const MidiEvent& event, bool noteOn);
    void ShowNote(int note);
    // Puts the event out with the patch before it: at once, or with the rest of the MIDI
    // In batch being read, in one request at its end.
    void Send(const SMidiMessage& event);
    // Sends what waits. When the device has gone (the card stopped), the output is lost.
    void Flush();
    // The chosen device has gone (the card stopped): its port is let go, the device is
    // reported with 25000 as a failed open is, and "No MIDI Out" / "No MIDI In" is
    // chosen, so that choosing the device again opens it.
    void LoseDevice(bool output);
    void Forward(const MidiEvent& event);
    void SelectPatch(const PatchChoice& choice);
    void LoadOptions();
    void SaveOptions();
    LRESULT OnDspCall(WPARAM phase);

    CDspLibrary& dsp_;
    CMemoryView view_;
    CVirtualPiano keyboard_;
    fw::CMenuStrip menuBar_;
    CPortWindow outWindow_;
    CPortWindow inWindow_;
    MXPORT outPort_ = 0;
    MXPORT inPort_ = 0;
    int outDevice_ = -1;
    int inDevice_ = -1;
    std::vector<std::string> outNames_;
    std::vector<std::string> inNames_;
    // The card's device name fragments, read once at the start.
    std::string outFragment_;
    std::string inFragment_;
    int batching_ = 0;                // MIDI In batches being read
    std::vector<MidiEvent> pending_;  // what the batch passes on
    int pendingNote_ = -1;            // the last note the batch played, shown at its end
    SPanelPatch patch_panel_;
    SMidiMessage previewOff_;
    bool playGuard_ = false;
    bool active_ = false;  // the sheet shows this page (asking the sheet costs a turn a note)
    bool internalOnly_ = true;
    bool forwarding_ = true;
    bool clockForwarding_ = false;
    int guardClosed_ = 0;  // the ports a guarded call closed: bit 0 input, bit 1 output
    std::vector<int> dspCalls_;
    PatchChoice patch_;
    int patchChoices_ = 0;
};

} // namespace tessaly

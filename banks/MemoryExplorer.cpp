/*
 * Runs one MIDI input and one MIDI output for a property page, with the menus that choose them and
 * a memory view below. Notes arriving as UM_PLAYEVENT, patch previews and events read from the
 * input end in Send, which queues messages in pending_ for Flush to put out. The chosen device and
 * its port are kept apart: outDevice_ or inDevice_ may stay set while the port is 0, and Reopen
 * later opens that choice again. Message boxes let further messages in, so playGuard_ and
 * batching_ cover calls that arrive while an earlier one is still running.
 */
#include "MemoryExplorer.h"

#include <utility>

#include <fw/PropertySheet.h>

#include "Lumora.h"
#include "Messages.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly {

namespace {

constexpr const char* kPortClass = "QuadrelMidiPortWindow";
constexpr UINT_PTR kPreviewTimer = 3;
constexpr UINT kPreviewMilliseconds = 500;
constexpr DWORD kPortFlags = 0x13320;
// Positions in the strip after OnInitDialog has inserted both popups at position 0. DeviceMenu and
// ShowChoice find their menus by them, so they must follow any change in the order of insertion.
constexpr int kMenuIn = 0, kMenuOut = 1;
constexpr int kCaptionLimit = 60;
// MIDI In events handled a turn: a batch of 32 takes a few milliseconds.
constexpr int kMidiInBatch = 32;

// The card's device name fragment from the settings; their default "No" names none (it
// would match "No MIDI Out").
std::string CardFragment(const SSetting& setting) {
    const std::string fragment = Read(RegistryReader(), setting);
    return fragment == setting.defaultValue ? std::string() : fragment;
}

// An empty fragment has to be refused separately: find reports it at position 0 of whatever name
// it is given, so without a stored fragment each device would pass for the card's own.
bool Contains(const std::string& name, const std::string& fragment) {
    return !fragment.empty() && name.find(fragment) != std::string::npos;
}

} // namespace

// The page must have its window already, since that window becomes the parent. The result has no
// WS_VISIBLE and no size; it exists to have a handle for notifications.
bool CPortWindow::Create(CMemoryExplorer& page, const char* title) {
    page_ = &page;
    return RegisterClass(kPortClass) && CCustomWindow::Create(kPortClass, title, WS_CHILD, 0, 0, 0, 0, 0, page.GetSafeHwnd());
}

bool CPortWindow::WindowProc(UINT message, WPARAM, LPARAM, LRESULT& result) {
    // The message only says that something waits. Its parameters are ignored, and OnMidiIn reads
    // from whatever port inPort_ holds by then.
    if (message != MM_MXMIDI_INPUT || !page_)
        return false;
    page_->OnMidiIn();
    result = 0;
    return true;
}

CMemoryExplorer::CMemoryExplorer(CDspLibrary& dsp) : CPropertyPage(IDD_MEMORY_EXPLORER), dsp_(dsp), view_(dsp, nullptr) {}

// After OnDestroy both ports are 0 and CloseDevice skips them; this covers a port still open when
// the object goes.
CMemoryExplorer::~CMemoryExplorer() {
    CloseDevice(false);
    CloseDevice(true);
}

// The menu mark is itself the stored value of the display and close-when-inactive options: they
// have no field of their own, so the menu must be loaded before they are asked for.
bool CMemoryExplorer::Checked(UINT id) const {
    return (GetMenuState(menuBar_.GetMenu(), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void CMemoryExplorer::SetChecked(UINT id, bool on) {
    CheckMenuItem(menuBar_.GetMenu(), id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

HMENU CMemoryExplorer::DeviceMenu(bool output) const { return GetSubMenu(menuBar_.GetMenu(), output ? kMenuOut : kMenuIn); }

// Gives the "none" text for -1 and for an index past the list, so callers can pass the chosen
// device unchecked.
std::string CMemoryExplorer::DeviceName(bool output, int device) const {
    const std::vector<std::string>& names = output ? outNames_ : inNames_;
    if (device < 0 || static_cast<size_t>(device) >= names.size())
        return Text(output ? IDS_MIDI_NO_OUT : IDS_MIDI_NO_IN);
    return names[static_cast<size_t>(device)];
}

BOOL CMemoryExplorer::OnInitDialog() {
    outFragment_ = CardFragment(setting::kMidiOutSubName);
    inFragment_ = CardFragment(setting::kMidiInSubName);
    HMENU menu = LoadProgramMenu(IDR_MIDI_OPTIONS_MENU);
    // Both windows must exist before ChooseStored below, because OpenDevice hands their handles to
    // the MIDI library.
    outWindow_.Create(*this, "CMxMidiOutWnd");
    inWindow_.Create(*this, "CMxMidiInWnd");
    // Out first, then In, both at position 0: the strip shows In, Out, Options.
    for (bool output : {true, false}) {
        HMENU devices = CreatePopupMenu();
        const UINT first = output ? ID_MIDI_OUT_FIRST : ID_MIDI_IN_FIRST;
        AppendMenuA(devices, MF_STRING, first, Text(output ? IDS_MIDI_NO_OUT : IDS_MIDI_NO_IN).c_str());
        std::vector<std::string>& names = output ? outNames_ : inNames_;
        const int count = output ? GetNumOutDevices() : GetNumInDevices();
        // Output ids must stay below ID_MIDI_IN_FIRST, since ChooseDevice tells the two sides
        // apart by that limit. Devices beyond the id range get neither a menu item nor a name.
        for (int i = 0; i < count && first + i + 1 < (output ? ID_MIDI_IN_FIRST : ID_MIDI_DEVICE_LAST); ++i) {
            char name[256] = {};
            if (output)
                GetMidiOutDescription(i, name, sizeof(name));
            else
                GetMidiInDescription(i, name, sizeof(name));
            // Names and menu items grow together: device i is entry i of the list and item i + 1
            // of the menu, because item 0 is the "none" entry.
            names.push_back(name);
            AppendMenuA(devices, MF_STRING, first + static_cast<UINT>(i) + 1, name);
        }
        InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(devices),
                    Text(output ? IDS_MIDI_OUT_DEVICES : IDS_MIDI_IN_DEVICES).c_str());
    }
    menuBar_.TakeMenu(menu);
    menuBar_.SetButtonOptions(kMenuIn, true, kCaptionLimit);
    menuBar_.SetButtonOptions(kMenuOut, true, kCaptionLimit);
    menuBar_.CreateButtons(hwnd_, IDC_STATIC_MENU);
    // Needs the name lists, the port windows and the strip's menu, all made above: it looks names
    // up, opens ports and sets check marks.
    ChooseStored();
    internalOnly_ = true;
    SetChecked(ID_MIDI_INTERNAL_ONLY, true);
    keyboard_.Create(hwnd_, IDC_STATIC_MIDI_KEYBOARD, IDC_SCROLL_MIDI_KEYBOARD);
    LoadOptions();

    view_.SetPage(hwnd_);
    if (view_.Create(hwnd_)) {
        RECT frame;
        GetDlgItem(IDC_STATIC_VIEW_FRAME).GetWindowRect(&frame);
        // Treats the rectangle as two points and turns them from screen into page coordinates,
        // which MoveWindow expects for a child. The view thus covers the frame control.
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&frame), 2);
        view_.MoveWindow(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
        view_.ShowWindow(SW_SHOW);
    }
    SetControlTexts(hwnd_, {{IDC_STATIC_MIDI_INST, IDS_MIDI_INST_DEFAULT},
                            {IDC_STATIC_MIDI_BANK, IDS_MIDI_BANK_DEFAULT},
                            {IDC_STATIC_MIDI_NOTE, IDS_MIDI_NOTE_DEFAULT},
                            {IDC_STATIC_MIDI_BANK_NAME, IDS_MIDI_BANK_NAME_DEFAULT}});
    return TRUE;
}

void CMemoryExplorer::ChooseStored() {
    const std::string storedOut = Read(RegistryReader(), setting::kMidiOut);
    const std::string storedIn = Read(RegistryReader(), setting::kMidiIn);
    // Devices are found by name, not by number. When several carry the stored name, each is chosen
    // in turn and the last one decides the result.
    for (size_t i = 0; i < outNames_.size(); ++i)
        if (outNames_[i] == storedOut)
            ChooseDevice(ID_MIDI_OUT_FIRST + static_cast<UINT>(i) + 1);
    for (size_t i = 0; i < inNames_.size(); ++i)
        if (inNames_[i] == storedIn)
            ChooseDevice(ID_MIDI_IN_FIRST + static_cast<UINT>(i) + 1);
    // ChooseDevice has run only for a name that matched. These calls mark the "none" item when
    // nothing did.
    ShowChoice(true);
    ShowChoice(false);
}

// Only opens: it neither closes an earlier port nor changes the chosen device. Choosing none
// counts as success and leaves the port as it is, so ChooseDevice closes first.
bool CMemoryExplorer::OpenDevice(bool output, int device) {
    if (device < 0)
        return true;
    if (output) {
        const MXPORT port = OpenMidiOut(outWindow_.GetSafeHwnd(), device, 0, kPortFlags);
        // A returned value up to 32 is taken as a failure and is never stored, so a non-zero
        // outPort_ or inPort_ can be used as "open".
        if (port <= 32)
            return false;
        outPort_ = port;
        return true;
    }
    const MXPORT port = OpenMidiIn(inWindow_.GetSafeHwnd(), device, 0, kPortFlags);
    if (port <= 32)
        return false;
    // An input that cannot start receives nothing: that is a failed open.
    if (StartMidiIn(port) != MXMIDI_OK) {
        CloseMidiIn(port);
        return false;
    }
    inPort_ = port;
    return true;
}

// Waiting output goes out first, while the port can still take it. The chosen device is left
// alone, which lets Reopen bring the same one back. Calling this for a closed port does nothing
// more than drop the waiting output events.
void CMemoryExplorer::CloseDevice(bool output) {
    if (output)
        Flush();
    if (output && outPort_) {
        // The reset comes before the close because it needs the open port.
        ResetMidiOut(outPort_);
        CloseMidiOut(outPort_);
        outPort_ = 0;
    } else if (!output && inPort_) {
        StopMidiIn(inPort_);
        CloseMidiIn(inPort_);
        inPort_ = 0;
    }
}

void CMemoryExplorer::ShowChoice(bool output) {
    const int device = output ? outDevice_ : inDevice_;
    HMENU devices = DeviceMenu(output);
    const UINT first = output ? ID_MIDI_OUT_FIRST : ID_MIDI_IN_FIRST;
    const int items = GetMenuItemCount(devices);
    // Item 0 stands for device -1, so device 2 marks item 3 and clears the others.
    for (int i = 0; i < items; ++i)
        CheckMenuItem(devices, first + static_cast<UINT>(i), MF_BYCOMMAND | (i == device + 1 ? MF_CHECKED : MF_UNCHECKED));
    menuBar_.SelectItem(output ? kMenuOut : kMenuIn, device + 1);
}

// Turns a menu id into a device: ID_MIDI_OUT_FIRST gives 0 - 1 = -1, none, and ID_MIDI_OUT_FIRST +
// 3 gives device 2. An id from ID_MIDI_IN_FIRST on belongs to the input.
void CMemoryExplorer::ChooseDevice(UINT id) {
    const bool output = id < ID_MIDI_IN_FIRST;
    const int device = static_cast<int>(id - (output ? ID_MIDI_OUT_FIRST : ID_MIDI_IN_FIRST)) - 1;
    int& chosen = output ? outDevice_ : inDevice_;
    const MXPORT open = output ? outPort_ : inPort_;
    // Choosing the current device again does nothing while it is open, but goes on when its port
    // is closed, so the menu can be used to open it once more.
    if (device == chosen && (device < 0 || open))
        return;
    CloseDevice(output);
    chosen = device;
    if (!OpenDevice(output, device)) {
        // Names the device from the local variable, as it is the one that failed; chosen falls
        // back to -1 straight after.
        ShowMessage(TextWith(IDS_MIDI_DEVICE_BUSY, DeviceName(output, device) + "\n"));
        chosen = -1;
    }
    ShowChoice(output);
}

// Skips sides with no choice or with an open port. Failures are collected over both sides and
// shown in one message, after both choices have been settled.
void CMemoryExplorer::Reopen() {
    std::string failed;
    for (bool output : {true, false}) {
        int& chosen = output ? outDevice_ : inDevice_;
        if (chosen < 0 || (output ? outPort_ : inPort_))
            continue;
        if (!OpenDevice(output, chosen)) {
            failed += DeviceName(output, chosen) + "\n";
            chosen = -1;
            ShowChoice(output);
        }
    }
    if (!failed.empty())
        ShowMessage(TextWith(IDS_MIDI_DEVICE_BUSY, failed));
}

// Decides whether something may be played; 0 means yes. CheckPlay gives the verdict and the
// changes to make, and this method carries them out, which may include a question, a new output
// device or a change of page.
LRESULT CMemoryExplorer::Check() {
    const SPlayCheck check = CheckPlay(internalOnly_, DeviceName(true, outDevice_), outFragment_, outNames_,
                                       [] { return ShowMessage(Text(IDS_MIDI_ASK_CARD_OUT), MB_YESNO); });
    if (check.internalOnlyOff) {
        internalOnly_ = false;
        SetChecked(ID_MIDI_INTERNAL_ONLY, false);
    }
    // The result was fixed before this call. If the new device does not open, the output is left
    // at none and Send later drops the event for want of a port.
    if (check.chooseOutput >= 0)
        ChooseDevice(ID_MIDI_OUT_FIRST + static_cast<UINT>(check.chooseOutput) + 1);
    if (check.result == 34)
        ShowMessage(Text(IDS_MIDI_NO_CARD_OUT));
    // Ports closed when the page lost the front are opened again before the note, and the page is
    // brought forward if active_ says it is not shown.
    if (internalOnly_ && Checked(ID_MIDI_CLOSE_INACTIVE)) {
        Reopen();
        if (!active_ && GetSheet())
            GetSheet()->SetActivePage(this);
    }
    return check.result;
}

void CMemoryExplorer::Send(const SMidiMessage& event) {
    if (!outPort_)
        return;
    // One event can become several messages, such as the patch ahead of a note. They are queued
    // together so that their order holds within the request.
    for (const SMidiMessage& message : MessagesToSend(patch_panel_, event))
        pending_.push_back({MXMIDI_AT_ONCE, message.status, message.data1, message.data2, 0});
    if (!batching_)
        Flush();
}

void CMemoryExplorer::Flush() {
    if (pending_.empty())
        return;
    std::vector<MidiEvent> events;
    // The queue is emptied before anything is sent. LoseDevice calls CloseDevice, which calls
    // Flush again; with the events still in pending_ that would go round without end.
    events.swap(pending_);
    if (outPort_ && PutMidiOutEvents(outPort_, events.data(), static_cast<int>(events.size())) == MXMIDI_ERR_DEVICE)
        LoseDevice(true);
}

void CMemoryExplorer::LoseDevice(bool output) {
    int& chosen = output ? outDevice_ : inDevice_;
    // Taken before the choice is reset, since DeviceName would give the "none" text for -1. The
    // message comes last, when port, choice and menu already agree.
    const std::string name = DeviceName(output, chosen);
    CloseDevice(output);
    chosen = -1;
    ShowChoice(output);
    ShowMessage(TextWith(IDS_MIDI_DEVICE_BUSY, name + "\n"));
}

void CMemoryExplorer::ShowNote(int note) {
    if (batching_) {
        pendingNote_ = note;
        return;
    }
    SetDlgItemText(IDC_STATIC_MIDI_NOTE, Format(Text(IDS_MIDI_NOTE).c_str(), NoteName(note).c_str(), note).c_str());
}

// A message box from Check lets other events in. playGuard_ turns those away with 0, so one
// question is not asked on top of another.
LRESULT CMemoryExplorer::Play(const MidiEvent& event, bool noteOn) {
    if (playGuard_)
        return 0;
    playGuard_ = true;
    // Only a note on is checked. A note off goes straight through, so a sounding note can end
    // without a question.
    const LRESULT result = noteOn ? Check() : 0;
    // Bits of the result outside 0x33 do not stop the note: 34 is 0x22 and stops it, while a
    // result of 4 would let it pass. SelectPatch is stricter and stops on anything but 0.
    if ((result & 0x33) == 0) {
        ShowNote(event.data1);
        Send({event.status, event.data1, event.data2});
    }
    playGuard_ = false;
    return result;
}

void CMemoryExplorer::SelectPatch(const PatchChoice& choice) {
    if (Check() != 0)
        return;
    patch_panel_.Choose(static_cast<uint8_t>(choice.channel), static_cast<uint8_t>(choice.program),
                        static_cast<uint8_t>(choice.midiBank));
    SetDlgItemText(IDC_STATIC_MIDI_BANK_NAME,
                   Format(Text(IDS_MIDI_PATCH_BANK).c_str(), choice.bankName.c_str(), choice.slot).c_str());
    SetDlgItemText(IDC_STATIC_MIDI_BANK, Format(Text(IDS_MIDI_BANK).c_str(), choice.midiBank).c_str());
    SetDlgItemText(IDC_STATIC_MIDI_INST, Format(Text(IDS_MIDI_INST).c_str(), choice.program).c_str());
    ShowNote(kPreviewNote);
    // A new preview replaces the note off still waiting and starts its time again.
    Send({0x90, kPreviewNote, 127});
    previewOff_ = {0x80, kPreviewNote, 127};
    SetTimer(kPreviewTimer, kPreviewMilliseconds);
}

// A window timer repeats, so it is stopped first; otherwise the note off would go out again every
// 500 ms.
void CMemoryExplorer::OnTimer(UINT_PTR id) {
    if (id != kPreviewTimer)
        return;
    KillTimer(kPreviewTimer);
    Send(previewOff_);
}

void CMemoryExplorer::OnMidiIn() {
    if (!inPort_)
        return;
    // A batch at a time, so that the page's other messages come between two batches of
    // a flood; the rest is asked for again. What a batch passes on leaves in one
    // request, and the note label shows its last note: a request and a label change for
    // each event cost more than all the rest.
    ++batching_;
    MidiEvent event;
    int read = 0;
    int status = MXMIDI_OK;
    // inPort_ is tested again for each event, because forwarding one can show a message box and
    // the port may be closed meanwhile.
    while (read < kMidiInBatch && inPort_ && (status = GetMidiIn(inPort_, &event)) == MXMIDI_OK) {
        ++read;
        Forward(event);
    }
    // The count must be back at 0 before ShowNote, which otherwise would only store the note
    // again. Being a counter, it leaves the flush to the outermost call when a message box lets a
    // second batch start inside the first.
    if (--batching_ == 0) {
        Flush();
        if (pendingNote_ >= 0)
            ShowNote(std::exchange(pendingNote_, -1));
    }
    if (!inPort_)
        return;
    // The input's device has gone and all it sent is read.
    if (status == MXMIDI_ERR_DEVICE)
        LoseDevice(false);
    else if (read == kMidiInBatch)
        inWindow_.PostMessage(MM_MXMIDI_INPUT, inPort_, 0);
}

// Without an open output nothing is passed on; the events are still read, so the input does not
// fill up.
void CMemoryExplorer::Forward(const MidiEvent& event) {
    if (!forwarding_ || !outPort_)
        return;
    switch (MidiInAction(event.status, clockForwarding_)) {
    case EMidiInAction::Drop:
        break;
    case EMidiInAction::Play:
        // Sent, not posted: event is a local of OnMidiIn, and the pointer holds only until this
        // call returns.
        SendMessage(UM_PLAYEVENT, reinterpret_cast<WPARAM>(&event), 1);
        // The low four bits of the status are the channel, so a note on of any channel counts:
        // 0x93 & 0xF0 is 0x90.
        if (Checked(ID_MIDI_DISPLAY_IN) && (event.status & 0xF0) == 0x90)
            keyboard_.MarkNote(event.data1);
        break;
    case EMidiInAction::Send:
        Send({event.status, event.data1, event.data2});
        break;
    }
}

void CMemoryExplorer::LoadOptions() {
    const SettingReader reader = RegistryReader();
    SetChecked(ID_MIDI_DISPLAY_IN, ReadYes(reader, setting::kDisplayMidiInEvents));
    SetChecked(ID_MIDI_INTERNAL_ONLY, ReadYes(reader, setting::kMouseKeyboardInternalOnly));
    SetChecked(ID_MIDI_TRANSMIT_CLOCK, ReadYes(reader, setting::kTransmitMidiClock));
    SetChecked(ID_MIDI_CLOSE_INACTIVE, ReadYes(reader, setting::kCloseMidiPortInactive));
}

void CMemoryExplorer::SaveOptions() {
    for (const auto& [id, value] : {std::pair{ID_MIDI_DISPLAY_IN, setting::kDisplayMidiInEvents},
                                    std::pair{ID_MIDI_INTERNAL_ONLY, setting::kMouseKeyboardInternalOnly},
                                    std::pair{ID_MIDI_TRANSMIT_CLOCK, setting::kTransmitMidiClock},
                                    std::pair{ID_MIDI_CLOSE_INACTIVE, setting::kCloseMidiPortInactive}})
        WriteSetting(value.section, value.name, Checked(static_cast<UINT>(id)) ? "Yes" : "No");
}

LRESULT CMemoryExplorer::OnDspCall(WPARAM phase) {
    // Only the ports the call closed come back: a panel that closed its ports while
    // inactive keeps them closed.
    if (phase == 2) {
        if (guardClosed_)
            Reopen();
        guardClosed_ = 0;
        return 0;
    }
    LRESULT closed = 0;
    // The name test alone is not enough, as the device may be chosen while its port is closed.
    // Only a port closed here is reported: 1 for the input, 2 for the output, 3 for both.
    if (Contains(DeviceName(false, inDevice_), inFragment_) && inPort_) {
        CloseDevice(false);
        closed |= 1;
    }
    if (Contains(DeviceName(true, outDevice_), outFragment_) && outPort_) {
        CloseDevice(true);
        closed |= 2;
    }
    guardClosed_ = static_cast<int>(closed);
    return closed;
}

bool CMemoryExplorer::OnSetActive() {
    active_ = true;
    if (Checked(ID_MIDI_CLOSE_INACTIVE))
        Reopen();
    if (GetSheet())
        GetSheet()->PostMessage(UM_MEMORYCHANGED, 0, 1);
    return true;
}

// Only the ports are closed. The chosen devices stay, and OnSetActive opens them again through
// Reopen.
bool CMemoryExplorer::OnKillActive() {
    active_ = false;
    if (Checked(ID_MIDI_CLOSE_INACTIVE)) {
        CloseDevice(false);
        CloseDevice(true);
    }
    return true;
}

bool CMemoryExplorer::OnCommand(UINT id, UINT, HWND) {
    if (id >= ID_MIDI_OUT_FIRST && id <= ID_MIDI_DEVICE_LAST) {
        ChooseDevice(id);
        return true;
    }
    switch (id) {
    case ID_MIDI_SAVE_DEVICES:
        // Stores names, because ChooseStored looks devices up by name at the next start; "No"
        // stands for no device.
        WriteSetting(setting::kMidiIn.section, setting::kMidiIn.name, inDevice_ < 0 ? "No" : DeviceName(false, inDevice_));
        WriteSetting(setting::kMidiOut.section, setting::kMidiOut.name, outDevice_ < 0 ? "No" : DeviceName(true, outDevice_));
        return true;
    case ID_MIDI_DISPLAY_IN:
        SetChecked(id, !Checked(id));
        keyboard_.MarkNote(-1);
        return true;
    case ID_MIDI_TRANSMIT_CLOCK:
        clockForwarding_ = !clockForwarding_;
        SetChecked(id, clockForwarding_);
        return true;
    case ID_MIDI_INTERNAL_ONLY:
        internalOnly_ = !internalOnly_;
        SetChecked(id, internalOnly_);
        return true;
    case ID_MIDI_CLOSE_INACTIVE:
        SetChecked(id, !Checked(id));
        return true;
    case ID_MIDI_DEFAULT_OPTIONS:
        SetChecked(ID_MIDI_DISPLAY_IN, false);
        SetChecked(ID_MIDI_INTERNAL_ONLY, true);
        SetChecked(ID_MIDI_TRANSMIT_CLOCK, false);
        SetChecked(ID_MIDI_CLOSE_INACTIVE, true);
        return true;
    case ID_MIDI_SAVE_OPTIONS:
        SaveOptions();
        return true;
    case ID_MIDI_ABOUT:
        DisplayAboutBox(kApplicationId, 1);
        return true;
    default:
        return false;
    }
}

void CMemoryExplorer::OnDestroy() {
    KillTimer(kPreviewTimer);
    // Runs before CloseDevice, which resets the output and sets outPort_ to 0.
    if (outPort_)
        FlushMidiOut(outPort_);
    CloseDevice(true);
    CloseDevice(false);
}

bool CMemoryExplorer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case UM_DSPCALL:
        dspCalls_.push_back(static_cast<int>(wParam));
        result = OnDspCall(wParam);
        return true;
    case UM_MEMORYCHANGED:
        if (view_.IsWindow())
            view_.PostMessage(UM_MEMORYCHANGED, wParam, lParam);
        result = 0;
        return true;
    case UM_SELECTPATCH:
        if (wParam) {
            // Copied before Check is asked, so LastPatch and PatchChoices also report a choice
            // that was then refused.
            patch_ = *reinterpret_cast<const PatchChoice*>(wParam);
            ++patchChoices_;
            SelectPatch(patch_);
        }
        result = 0;
        return true;
    case UM_PLAYEVENT:
        result = wParam ? Play(*reinterpret_cast<const MidiEvent*>(wParam), lParam != 0) : 0;
        return true;
    case WM_HSCROLL: {
        // Scroll messages of other controls are left to the base handling.
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(IDC_SCROLL_MIDI_KEYBOARD).GetSafeHwnd())
            return false;
        const HWND bar = reinterpret_cast<HWND>(lParam);
        int position = GetScrollPos(bar, SB_CTL), low = 0, high = 0;
        GetScrollRange(bar, SB_CTL, &low, &high);
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: --position; break;
        case SB_LINERIGHT: ++position; break;
        case SB_PAGELEFT: position -= kVisibleWhiteKeys; break;
        case SB_PAGERIGHT: position += kVisibleWhiteKeys; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: position = HIWORD(wParam); break;
        default: break;
        }
        // Keeps line and page steps within the bar's range: a page left from position 2 would go
        // below the low end and stops there. The bar does not move its own thumb, hence
        // SetScrollPos.
        position = position < low ? low : position > high ? high : position;
        SetScrollPos(bar, SB_CTL, position, TRUE);
        keyboard_.OnScroll(position);
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

} // namespace tessaly

/*
 * Runs the surround page: a marker that sets surround volume and delay, a speaker test and a 3D
 * sound moved by mouse or joystick. Mouse, joystick, timer and wave messages enter through
 * WindowProc and change the marker, the 3D point or the running state; Repaint then refreshes
 * preset, controls, picture and DSP together. The four-speaker flag chooses between the marker and
 * the two sound activities, of which one runs at a time. Both go through Play, which opens the
 * output before setting gains, because the gain calls need its device index.
 */
#include "SurroundPanel.h"

#include <mmsystem.h>

#include <string>

#include <fw/MenuStrip.h>

#include "Lumora.h"
#include "Messages.h"
#include "PanelWindow.h"
#include "Texts.h"
#include "ravelo_res.h"

namespace ravelo {

namespace {

constexpr uint32_t kFull = 65535;
// The index is Play's n: 0 to 3 for one speaker, 4 for all of them. The null at 5 is never read,
// as Play takes the 3D sounds there.
const char* const kSoundFiles[6] = {"o1l.pcm", "o1r.pcm", "o2l.pcm", "o2r.pcm", "ok.pcm", nullptr};
const char* const kThreeDSounds[5] = {"son1.pcm", "son2.pcm", "son3.pcm", "son4.pcm", "son5.pcm"};
constexpr int kSounds = 5;
constexpr int kArcStart = 5, kArcStep = 5, kArcMost = 30;

const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kArcColour = RGB(0, 255, 255);

// Repaint runs for every drag step and timer tick, and rewriting an unchanged text would redraw
// the control each time.
void SetTextIfChanged(HWND page, int control, const std::string& text) {
    char current[128] = "";
    GetDlgItemTextA(page, control, current, sizeof(current));
    if (text != current)
        SetDlgItemTextA(page, control, text.c_str());
}

} // namespace

CSurroundPanel::CSurroundPanel(CConsole& console) : CPresetPage(IDD_SURROUND, console) {}

BOOL CSurroundPanel::OnInitDialog() {
    // Made here and not in the constructor, because completions are posted to hwnd_, which must
    // exist first.
    output_ = std::make_unique<CSpeakerOutput>(hwnd_, UM_WAVEDONE);
    room_.Attach(static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_ROOM), IMAGE_BITMAP, 0, 0, 0)));
    BITMAP size = {};
    GetObjectA(room_.Get(), sizeof(size), &size);
    // The picture takes the bitmap's size: the regions and speaker dots are in its pixels.
    const HWND picture = GetDlgItem(IDC_PICTURE_ROOM).GetSafeHwnd();
    ::GetWindowRect(picture, &picture_);
    // From screen to page client coordinates, the system in which OnMouse receives its points.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&picture_), 2);
    picture_.right = picture_.left + size.bmWidth;
    picture_.bottom = picture_.top + size.bmHeight;
    ::MoveWindow(picture, picture_.left, picture_.top, size.bmWidth, size.bmHeight, FALSE);

    SetDlgItemText(IDC_LABEL_SURROUND_VOLUME, Text(IDS_SURROUND_VOLUME).c_str());
    SetDlgItemText(IDC_LABEL_SURROUND_DELAY, Text(IDS_SURROUND_DELAY).c_str());
    SendDlgItemMessage(IDC_COMBO_CONTROL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(IDS_CONTROL_MOUSE).c_str()));
    SendDlgItemMessage(IDC_COMBO_CONTROL, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Text(IDS_CONTROL_JOYSTICK).c_str()));
    fw::CMenu sounds;
    if (LoadpMenu(&sounds, IDR_SOUNDS_MENU))
        soundsMenu_ = std::move(sounds);
    // A joystick that can be taken now is the first choice.
    const bool joystick = TakeJoystick();
    // The capture was only a probe; OnControlChange takes the joystick again when the 3D sound
    // starts or the user picks it.
    ReleaseJoystick();
    SendDlgItemMessage(IDC_COMBO_CONTROL, CB_SETCURSEL, joystick ? kControlJoystick : kControlMouse);
    ShowControls();
    return TRUE;
}

void CSurroundPanel::OnDestroy() {
    KillTimer(kArcTimer);
    ReleaseJoystick();
    if (output_)
        output_->Stop();
}

int CSurroundPanel::ControlChoice() const {
    // Anything but the joystick entry counts as the mouse, including the -1 of an empty selection.
    return SendDlgItemMessage(IDC_COMBO_CONTROL, CB_GETCURSEL) == kControlJoystick ? kControlJoystick : kControlMouse;
}

bool CSurroundPanel::OnSetActive() {
    // The marker must follow the preset before the first Repaint, which writes the marker's values
    // back into it. Passing false for the press keeps the preset from being marked modified.
    const Spot marker = MarkerFor(console_.Preset().Value(field::kSurroundVolume),
                                  console_.Preset().Value(field::kSurroundDelay));
    SetMarker(marker.x, marker.y, false);
    // Saving is off while the 4-speaker mode lasts.
    console_.SendToMain(UM_ENABLESAVE, fourSpeaker_ ? 0 : 1);
    return true;
}

bool CSurroundPanel::RefusedWhileRunning() const {
    if (!threeD_ && !testing_)
        return false;
    ShowMessage(Text(threeD_ ? IDS_STOP_MOUSE_FIRST : IDS_STOP_TEST_FIRST));
    return true;
}

bool CSurroundPanel::OnKillActive() {
    // Leaving while in four-speaker mode needs the setting's permission; even then a running sound
    // still blocks it below.
    if (fourSpeaker_ && !ReadYes(RegistryReader(), setting::kAllowFourSpeakerMode)) {
        ShowMessage(Text(IDS_LEAVE_FOUR_SPEAKERS));
        return false;
    }
    return !RefusedWhileRunning();
}

bool CSurroundPanel::OnApply() {
    if (!fourSpeaker_)
        console_.SendToMain(UM_SAVEPRESET);
    // False in both modes, so the sheet stays open whether or not a save was asked for.
    return false;
}

bool CSurroundPanel::OnQueryCancel() {
    if (RefusedWhileRunning())
        return false;
    // The normal surround mode is restored before the question about saving; if the switch is
    // refused, quitting is refused too.
    if (fourSpeaker_ && !ToggleMode())
        return false;
    return CPresetPage::OnQueryCancel();
}

// ---- Painting ----------------------------------------------------------------------

void CSurroundPanel::Repaint() {
    // The marker is the source of the two surround fields, not the preset. Code that changes them
    // in the preset must also move the marker, or the next call here puts the old values back.
    EffectsPreset& preset = console_.Preset();
    preset.Set(field::kSurroundVolume, SurroundVolume(mx_));
    preset.Set(field::kSurroundDelay, SurroundDelay(my_));
    SetTextIfChanged(hwnd_, IDC_STATIC_SURROUND_VOLUME, std::to_string(preset.Value(field::kSurroundVolume)));
    SetTextIfChanged(hwnd_, IDC_STATIC_SURROUND_DELAY, std::to_string(preset.Value(field::kSurroundDelay)));
    ShowControls();
    // No erase is needed, since Draw covers the whole picture from an off-screen canvas.
    InvalidateRect(GetDlgItem(IDC_PICTURE_ROOM).GetSafeHwnd(), nullptr, FALSE);
    console_.SendGroup(1);
}

void CSurroundPanel::ShowControls() {
    const auto button = [this](int control, UINT text, bool enabled) {
        SetTextIfChanged(hwnd_, control, Text(text));
        GetDlgItem(control).EnableWindow(enabled);
    };
    // The running activity's button becomes its stop button, while the other two are disabled
    // until it ends.
    if (fourSpeaker_) {
        button(IDC_BUTTON_OUTPUTS, testing_ ? IDS_STOP_CONFIG : IDS_SPEAKER_CONFIG, !threeD_);
        button(IDC_BUTTON_BOOST, threeD_ ? IDS_STOP_MOUSE_3D : IDS_MOUSE_3D, !testing_);
        button(IDC_BUTTON_MODE, IDS_BACK_TO_SURROUND, !testing_ && !threeD_);
    } else {
        button(IDC_BUTTON_OUTPUTS, FourOutputs() ? IDS_FOUR_OUTPUTS : IDS_TWO_OUTPUTS, true);
        button(IDC_BUTTON_BOOST, console_.Preset().Flag(field::kBoost) ? IDS_BOOST : IDS_NORMAL, true);
        button(IDC_BUTTON_MODE, IDS_TEST_SPEAKERS, true);
    }
    for (int control : {IDC_STATIC_SURROUND_VOLUME, IDC_STATIC_SURROUND_DELAY, IDC_LABEL_SURROUND_VOLUME,
                        IDC_LABEL_SURROUND_DELAY})
        GetDlgItem(control).ShowWindow(fourSpeaker_ ? SW_HIDE : SW_SHOWNA);
    GetDlgItem(IDC_COMBO_CONTROL).ShowWindow(fourSpeaker_ && threeD_ ? SW_SHOWNA : SW_HIDE);
}

void CSurroundPanel::Draw(HDC target) const {
    const int w = Width(), h = Height();
    const fw::CMemoryDC dc(CreateCompatibleDC(target));
    const fw::CBitmap canvas(CreateCompatibleBitmap(target, w, h));
    // Locals are destroyed in reverse order, so this selection ends before the canvas and the DC
    // it refers to.
    const fw::CSelectedObject drawing(dc.Get(), canvas.Get());
    {
        const fw::CMemoryDC source(CreateCompatibleDC(target));
        const fw::CSelectedObject room(source.Get(), room_.Get());
        BitBlt(dc.Get(), 0, 0, w, h, source.Get(), 0, 0, SRCCOPY);
    }
    if (fourSpeaker_)
        DrawFourSpeakers(dc.Get());
    else
        DrawSurround(dc.Get());
    BitBlt(target, 0, 0, w, h, dc.Get(), 0, 0, SRCCOPY);
}

void CSurroundPanel::DrawSurround(HDC dc) const {
    const int w = Width(), h = Height();
    const bool four = FourOutputs();
    const fw::CSelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    for (int r = 0; r < 4; ++r) {
        const Box box = MarkerRegion(r, w, h);
        // Regions 2 and 3 are dotted while only two outputs are in use.
        const fw::CPen pen(CreatePen(r >= 2 && !four ? PS_DOT : PS_SOLID, 1, kYellow));
        const fw::CSelectedObject selected(dc, pen.Get());
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
    const fw::CBrush green(CreateSolidBrush(kGreen));
    const fw::CPen line(CreatePen(PS_SOLID, 1, kMagenta));
    const auto marker = [&](int x, int y, int toY) {
        const fw::CSelectedObject pen(dc, line.Get());
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, w / 2, toY);
        const RECT mark = {x - 5, y - 4, x + 5, y + 4};
        FillRect(dc, &mark, green.Get());
    };
    // The one stored marker is mirrored for the other speakers. In a 200 by 160 picture, (40, 30)
    // also gives (160, 30) and, with four outputs, (40, 130) and (160, 130).
    marker(mx_, my_, 0);
    marker(w - mx_, my_, 0);
    if (four) {
        marker(mx_, h - my_, h);
        marker(w - mx_, h - my_, h);
    }
}

void CSurroundPanel::DrawFourSpeakers(HDC dc) const {
    const int w = Width(), h = Height();
    const fw::CPen green(CreatePen(PS_SOLID, 2, kGreen));
    const fw::CSelectedObject pen(dc, green.Get());
    const fw::CSelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
    if (threeD_) {
        const fw::CBrush fill(CreateSolidBrush(kGreen));
        const RECT mark = {px_ - 5, py_ - 4, px_ + 5, py_ + 4};
        FillRect(dc, &mark, fill.Get());
        return;
    }
    if (!testing_) {
        for (int s = 0; s < 4; ++s) {
            const Spot dot = SpeakerDot(s);
            // Ellipse leaves out the right and bottom edges, so +8 balances -7 and the circle
            // stays centred on the dot.
            Ellipse(dc, dot.x - 7, dot.y - 7, dot.x + 8, dot.y + 8);
        }
        return;
    }
    // Waves leaving the sounding speakers' corners.
    const fw::CPen arcPen(CreatePen(PS_SOLID, 2, kArcColour));
    const fw::CSelectedObject arcs(dc, arcPen.Get());
    for (int s = 0; s < 4; ++s) {
        if (!all_ && !active_[s])
            continue;
        // Odd speakers are on the right, and 2 and 3 at the bottom: speaker 2 gets (0, h).
        const int cx = s % 2 ? w : 0, cy = s / 2 ? h : 0;
        // Three rings are drawn 30 apart: a radius of 5 gives 5, 35 and 65. When radius_ wraps
        // from 30 to 5, the second ring stands at 35, where the first would have gone, so the
        // waves seem to run on.
        for (int r = radius_; r <= radius_ + 2 * kArcMost; r += kArcMost) {
            Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
        }
    }
}

// ---- Marker and 3D point -------------------------------------------------------------

void CSurroundPanel::SetMarker(int x, int y, bool press) {
    int mx = 0, my = 0, region = 0;
    // A point that gives no marker position changes nothing, neither the marker nor the preset.
    if (!MarkerAt(x, y, Width(), Height(), FourOutputs(), mx, my, region))
        return;
    mx_ = mx;
    my_ = my;
    if (press) {
        // The cursor is held to the pressed region until the button is released, so a drag cannot
        // wander into another one. The modified mark set at the press covers the moves that
        // follow.
        const Box box = MarkerRegion(region, Width(), Height());
        ClipCursorTo(hwnd_, {picture_.left + box.left, picture_.top + box.top, picture_.left + box.right,
                             picture_.top + box.bottom});
        console_.MarkModified(EPanel::Surround);
    }
    Repaint();
}

void CSurroundPanel::SetThreeDPoint(int px, int py) {
    px_ = px;
    py_ = py;
    SetGains(ThreeDGainsAt(px_, py_, Width(), Height()));
    Repaint();
}

void CSurroundPanel::OnMouse(POINT point, bool press) {
    // Regions, speaker boxes and the 3D area are in picture coordinates, so the picture's corner
    // is taken off.
    const int x = point.x - picture_.left, y = point.y - picture_.top;
    if (!fourSpeaker_) {
        SetMarker(x, y, press);
        return;
    }
    if (threeD_) {
        const Box area = ThreeDArea(Width(), Height());
        // With the joystick chosen, the mouse must not move the point as well.
        if (ControlChoice() != kControlMouse || !area.Contains(x, y))
            return;
        if (press)
            ClipCursorTo(hwnd_, {picture_.left + area.left, picture_.top + area.top, picture_.left + area.right,
                                 picture_.top + area.bottom});
        SetThreeDPoint(x, y);
        return;
    }
    // Moves are dropped here, or dragging across a speaker would start its test.
    if (!press || testing_)
        return;
    for (int s = 0; s < 4; ++s)
        if (SpeakerBox(s, Width(), Height()).Contains(x, y)) {
            StartTest(s);
            return;
        }
}

// ---- Modes, test and sounds ----------------------------------------------------------

bool CSurroundPanel::ToggleMode() {
    // Both directions begin with full gains, so no speaker stays muted by an earlier test. Before
    // any output has been found, SetGains does nothing.
    SetGains({kFull, kFull, kFull, kFull});
    // The argument is the mode being left: false on entering four-speaker mode, true on going
    // back. The flags below change only after the switch has succeeded.
    if (!console_.SurroundSwitch(fourSpeaker_))
        return false;
    if (!fourSpeaker_)
        testing_ = threeD_ = false;
    fourSpeaker_ = !fourSpeaker_;
    console_.SendToMain(UM_APPLYPRESET, 0);
    Repaint();
    console_.SendToMain(UM_ENABLESAVE, fourSpeaker_ ? 0 : 1);
    return true;
}

void CSurroundPanel::SetGains(const SpeakerLevels& levels) const {
    const int index = output_ ? output_->Index() : -1;
    // Without a known device index the gain calls have no target.
    if (index < 0)
        return;
    console_.Dsp().WaveSetMainVolume(static_cast<WORD>(index), static_cast<WORD>(levels.frontLeft),
                                     static_cast<WORD>(levels.frontRight));
    console_.Dsp().WaveSetAuxVolume(static_cast<WORD>(index), static_cast<WORD>(levels.rearLeft),
                                    static_cast<WORD>(levels.rearRight));
}

bool CSurroundPanel::Play(int n) {
    // The flags tell DrawFourSpeakers where to draw waves. For n = 5 none is set, since the 3D
    // sound shows a point instead.
    for (bool& active : active_)
        active = false;
    all_ = n == 4;
    if (n < 4)
        active_[n] = true;
    switch (output_->Open(ReadSetting(setting::kWaveSubName), ReadNumber(RegistryReader(), setting::kWaveDeviceIndex))) {
    case CSpeakerOutput::EOpen::NoSubName:
        ShowMessage(Text(IDS_NO_WAVE_SUB_NAME));
        return false;
    case CSpeakerOutput::EOpen::NoPlayer:
        ShowMessage(Text(IDS_NO_WAVE_PLAYER));
        return false;
    case CSpeakerOutput::EOpen::CantReopen:
        ShowMessage(Text(IDS_CANT_OPEN_WAVE));
        return false;
    case CSpeakerOutput::EOpen::Opened:
        break;
    }
    if (n < 5) {
        // For n = 1 the four gains are 0, 65535, 0, 0; for n = 4 they are all 65535.
        const auto gain = [this, n](int s) { return n == 4 || active_[s] ? kFull : 0; };
        SetGains({gain(0), gain(1), gain(2), gain(3)});
    } else {
        SetGains(ThreeDGainsAt(px_, py_, Width(), Height()));
    }
    const std::string folder = ReadSetting(setting::kSoundPath);
    const std::string name = n < 5 ? kSoundFiles[n] : kThreeDSounds[sound_];
    const std::string path = folder.empty() ? name : folder + "\\" + name;
    std::vector<uint8_t> data;
    if (!ReadSoundFile(path, data)) {
        // The output is already open at this point, so a failure must close it again.
        output_->Close();
        ShowMessage(TextFormat(IDS_SOUND_FILE_BAD, path.c_str()));
        return false;
    }
    if (!output_->Play(std::move(data), n == 5 ? kThreeDLoops : 1)) {
        output_->Close();
        return false;
    }
    return true;
}

void CSurroundPanel::StartTest(int single) {
    testing_ = true;
    radius_ = kArcStart;
    SetTimer(kArcTimer, kArcTickMs);
    // A negative `single` runs the whole sequence from 0 to 4. For speaker 2, Play gets 2 and
    // index_ is then set to 4, so OnWaveDone takes its end for the end of the sequence.
    index_ = single < 0 ? 0 : single;
    const bool played = Play(index_);
    // A single speaker's sound ends the test when it has played.
    if (single >= 0)
        index_ = 4;
    if (!played) {
        testing_ = false;
        KillTimer(kArcTimer);
    }
    Repaint();
}

// The user's stop, with the output perhaps still sounding; EndTest is for a test that ran out or
// could not go on, and it also sends the effects group again.
void CSurroundPanel::StopTest() {
    output_->Stop();
    KillTimer(kArcTimer);
    testing_ = false;
    Repaint();
}

void CSurroundPanel::EndTest() {
    testing_ = false;
    KillTimer(kArcTimer);
    Repaint();
    console_.SendToMain(UM_APPLYPRESET, 4);
}

void CSurroundPanel::OnWaveDone(uintptr_t opening) {
    // A completion posted before a stop or a reopening can still be in the queue; its number no
    // longer matches and it is ignored. The looping 3D sound is ignored as well, because testing_
    // is false then.
    if (!testing_ || !output_->IsOpen() || opening != output_->Opening())
        return;
    output_->Close();
    // The index before the step decides: after 3 ends, 4 is played, and after 4 the test is over.
    // A sound that cannot be played also ends it.
    const int finished = index_++;
    if (finished >= 4 || !Play(index_))
        EndTest();
}

void CSurroundPanel::StartThreeD() {
    threeD_ = true;
    // The point starts at the marker and must be set before Play, which takes the first gains from
    // it.
    px_ = mx_;
    py_ = my_;
    if (!Play(5)) {
        threeD_ = false;
        Repaint();
        return;
    }
    if (ControlChoice() == kControlJoystick)
        OnControlChange();
    Repaint();
}

void CSurroundPanel::StopThreeD() {
    output_->Stop();
    ReleaseJoystick();
    // The sound can be stopped while a drag still holds the cursor to the 3D area.
    FreeCursor();
    threeD_ = false;
    Repaint();
}

void CSurroundPanel::ChooseSound(int sound) {
    if (!threeD_)
        return;
    output_->Stop();
    // Wraps both ways: 5 becomes 0, and -1 becomes (-1 + 5) % 5 = 4.
    sound_ = (sound % kSounds + kSounds) % kSounds;
    if (!Play(5))
        StopThreeD();
}

// ---- Joystick ------------------------------------------------------------------------

bool CSurroundPanel::TakeJoystick() {
    std::vector<devices::Device> usable;
    for (const devices::Device& device : devices::ListDevices(devices::DeviceKind::Joystick)) {
        devices::JoystickCaps caps;
        devices::JoystickPosition position;
        // A joystick counts as usable when both its ranges and its position can be read.
        if (devices::GetJoystickCaps(device, caps) && devices::GetJoystickPosition(device, position))
            usable.push_back(device);
    }
    if (usable.empty())
        return false;
    joystick_ = usable.front();
    // The ranges are kept because OnJoystickMove scales the raw position with them.
    devices::GetJoystickCaps(joystick_, caps_);
    if (usable.size() > 1)
        ShowMessage(Text(IDS_MANY_JOYSTICKS));
    capture_ = devices::CJoystickCapture::Open(joystick_, reinterpret_cast<uintptr_t>(hwnd_), kJoystickPeriodMs,
                                               UM_JOYSTICKLOST);
    if (!capture_) {
        ShowMessage(Text(IDS_CANT_OPEN_JOYSTICK));
        return false;
    }
    return true;
}

void CSurroundPanel::ReleaseJoystick() { capture_.reset(); }

void CSurroundPanel::OnControlChange() {
    // The old capture goes first, whatever the new choice is, so that two are never held at once.
    ReleaseJoystick();
    if (ControlChoice() != kControlJoystick)
        return;
    if (!TakeJoystick()) {
        ShowMessage(Text(IDS_NO_JOYSTICK));
        // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not call the handler again.
        SendDlgItemMessage(IDC_COMBO_CONTROL, CB_SETCURSEL, kControlMouse);
    }
}

void CSurroundPanel::OnJoystickMove(uint32_t x, uint32_t y) {
    // Moves queued before the release may still arrive, hence the test for a capture.
    if (!threeD_ || !capture_)
        return;
    const Spot point = JoystickPoint(x, y, caps_.xMin, caps_.xMax, caps_.yMin, caps_.yMax, Width(), Height());
    SetThreeDPoint(point.x, point.y);
}

void CSurroundPanel::OnJoystickButtons(WPARAM changed) {
    if (!threeD_ || !capture_)
        return;
    // Buttons 1 and 3 go to the next sound, 2 and 4 to the previous one; the first pair wins when
    // both changed.
    if (changed & (JOY_BUTTON1CHG | JOY_BUTTON3CHG))
        ChooseSound(sound_ + 1);
    else if (changed & (JOY_BUTTON2CHG | JOY_BUTTON4CHG))
        ChooseSound(sound_ - 1);
}

void CSurroundPanel::OnJoystickLost() {
    // The notice is posted, so the joystick may have been released meanwhile, and then the user
    // needs no message.
    if (!capture_)
        return;
    ReleaseJoystick();
    SendDlgItemMessage(IDC_COMBO_CONTROL, CB_SETCURSEL, kControlMouse);
    ShowMessage(Text(IDS_NO_JOYSTICK));
}

// ---- Messages ------------------------------------------------------------------------

bool CSurroundPanel::OnCommand(UINT id, UINT code, HWND) {
    if (id >= ID_SOUND_EARTH && id <= ID_SOUND_METAL && code == 0) {
        // The menu ids must run in the order of kThreeDSounds, because the distance from the first
        // one is the sound's index.
        ChooseSound(static_cast<int>(id - ID_SOUND_EARTH));
        return true;
    }
    if (id == IDC_COMBO_CONTROL) {
        if (code == CBN_SELCHANGE)
            OnControlChange();
        return true;
    }
    if (code != BN_CLICKED)
        return false;
    switch (id) {
    case IDC_BUTTON_OUTPUTS:
        // In surround mode the button toggles the outputs; in four-speaker mode it starts or stops
        // the test.
        if (!fourSpeaker_) {
            console_.Preset().Set(field::kFourOutputs, FourOutputs() ? 0 : 1);
            Repaint();
        } else if (testing_) {
            StopTest();
        } else if (!threeD_) {
            StartTest(-1);
        }
        return true;
    case IDC_BUTTON_BOOST:
        if (!fourSpeaker_) {
            console_.Preset().Set(field::kBoost, console_.Preset().Flag(field::kBoost) ? 0 : 1);
            Repaint();
        } else if (threeD_) {
            StopThreeD();
        } else if (!testing_) {
            StartThreeD();
        }
        return true;
    case IDC_BUTTON_MODE:
        if (!testing_ && !threeD_)
            ToggleMode();
        return true;
    default:
        return false;
    }
}

void CSurroundPanel::OnTimer(UINT_PTR id) {
    if (id != kArcTimer)
        return;
    // Runs 5, 10, 15, 20, 25, 30 and back to 5.
    radius_ = radius_ + kArcStep > kArcMost ? kArcStart : radius_ + kArcStep;
    Repaint();
}

bool CSurroundPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    // Left-button messages are used up here; the release frees the cursor in every mode.
    if (DispatchDrag(message, wParam, lParam, [this](POINT point, bool press) { OnMouse(point, press); }, FreeCursor))
        return true;
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Other owner-drawn controls are left unhandled.
        if (item->CtlID != IDC_PICTURE_ROOM)
            return false;
        Draw(item->hDC);
        result = TRUE;
        return true;
    }
    case WM_RBUTTONUP:
        if (threeD_ && soundsMenu_.GetSafeHmenu())
            fw::ShowPopupAtCursor(GetSubMenu(soundsMenu_.GetSafeHmenu(), 0), hwnd_);
        return true;
    case UM_WAVEDONE:
        OnWaveDone(static_cast<uintptr_t>(wParam));
        return true;
    case MM_JOY1MOVE:
        OnJoystickMove(LOWORD(lParam), HIWORD(lParam));
        return true;
    case MM_JOY1BUTTONDOWN:
        OnJoystickButtons(wParam);
        return true;
    case MM_JOY1BUTTONUP:
        return true;
    case UM_JOYSTICKLOST:
        OnJoystickLost();
        return true;
    default:
        return false;
    }
}

} // namespace ravelo

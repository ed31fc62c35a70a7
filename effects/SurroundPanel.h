// The "Surround" page (dialog 102). In surround mode the card's surround effect: a
// volume and a delay chosen by dragging a speaker marker in the listening-room picture,
// two or four outputs and a boost. In 4-speaker mode the card's surround processing is
// off: test sounds play through each speaker in turn, and the 3D mouse moves a looping
// sound around the listener, following the mouse or a joystick, by the four speaker
// gains of the card's wave output.
#pragma once

#include <windows.h>

#include <memory>

#include <fw/Handles.h>
#include <fw/Objects.h>

#include "DeviceView.h"
#include "PresetPage.h"
#include "SpeakerOutput.h"
#include "core/Surround.h"

namespace ravelo {

class CSurroundPanel : public CPresetPage {
public:
    enum { kControlMouse = 0, kControlJoystick = 1 };
    static constexpr UINT kArcTimer = 1;
    static constexpr UINT kArcTickMs = 200;
    static constexpr uint32_t kJoystickPeriodMs = 100;
    static constexpr uint32_t kThreeDLoops = 1000;

    explicit CSurroundPanel(CConsole& console);

    // The picture's rectangle in page coordinates.
    RECT Picture() const { return picture_; }
    bool FourSpeakerMode() const { return fourSpeaker_; }
    bool Testing() const { return testing_; }
    bool ThreeDRunning() const { return threeD_; }
    Spot Marker() const { return {mx_, my_}; }
    Spot ThreeDPoint() const { return {px_, py_}; }
    // The 3D sound, 0 Earth to 4 Metal.
    int Sound() const { return sound_; }
    int ControlChoice() const;
    bool JoystickCaptured() const { return capture_ != nullptr; }
    // The joystick the last take chose (the first usable one), captured or not.
    const devices::Device& Joystick() const { return joystick_; }

protected:
    BOOL OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    bool OnQueryCancel() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    bool WindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    int Width() const { return picture_.right - picture_.left; }
    int Height() const { return picture_.bottom - picture_.top; }
    bool FourOutputs() const { return console_.Preset().Flag(field::kFourOutputs); }

    // The 3D mouse or the speaker test runs: says which to stop first.
    bool RefusedWhileRunning() const;
    void Repaint();
    void ShowControls();
    void Draw(HDC dc) const;
    void DrawSurround(HDC dc) const;
    void DrawFourSpeakers(HDC dc) const;
    void OnMouse(POINT point, bool press);
    void SetMarker(int x, int y, bool press);
    void SetThreeDPoint(int px, int py);

    bool ToggleMode();
    void StartTest(int single);
    void StopTest();
    void EndTest();
    void OnWaveDone(uintptr_t opening);
    bool Play(int n);
    void SetGains(const SpeakerLevels& levels) const;
    void StartThreeD();
    void StopThreeD();
    void ChooseSound(int sound);

    void OnControlChange();
    bool TakeJoystick();
    void ReleaseJoystick();
    void OnJoystickMove(uint32_t x, uint32_t y);
    void OnJoystickButtons(WPARAM changed);
    void OnJoystickLost();

    RECT picture_ = {};
    fw::CBitmap room_;
    fw::CMenu soundsMenu_;
    std::unique_ptr<CSpeakerOutput> output_;
    bool fourSpeaker_ = false;
    bool testing_ = false;
    bool threeD_ = false;
    int mx_ = 6, my_ = 5;
    int px_ = kListenerX, py_ = kListenerY;
    int index_ = 0;  // the sound being played: 0 to 3 a speaker, 4 all, 5 the 3D sound
    bool active_[4] = {};
    bool all_ = false;
    int radius_ = 5;
    int sound_ = 0;
    devices::Device joystick_;
    devices::JoystickCaps caps_;
    std::unique_ptr<devices::CJoystickCapture> capture_;
};

} // namespace ravelo

// MxMidi32.dll's exports: the device lists, the table of open ports, and the guard that
// keeps every C++ exception inside the library.
#include "MxMidi32.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Ports.h"

namespace {

using devices::Device;
using devices::DeviceKind;
using devices::DeviceSource;

// Open returns a port number or an error code through the same MXPORT; port numbers begin here, at
// 256.
constexpr MXPORT kFirstPort = 0x100;

template <typename Port>
struct Entry {
    std::mutex lock;  // one call at a time on a port
    // Null once Close is through with it; a call that had found the entry earlier then gets
    // MXMIDI_ERR_BADPORT.
    std::unique_ptr<Port> port;
};

// Guards the device lists, the number counter and both port tables. It is released before an
// entry's own lock is taken, so a slow call on one port doesn't hold up calls on the others.
std::mutex g_lock;
std::vector<Device> g_lists[devices::kDeviceKinds];
bool g_listed[devices::kDeviceKinds] = {};
MXPORT g_nextPort = kFirstPort;
// Entries are shared so that a call still using one keeps it, and its mutex, alive after Close has
// erased it from the table.
std::map<MXPORT, std::shared_ptr<Entry<mxmidi::COutputPort>>> g_outputs;
std::map<MXPORT, std::shared_ptr<Entry<mxmidi::CInputPort>>> g_inputs;

// Runs `call` and turns any exception into `onFailure`.
template <typename Result, typename Call>
Result Guarded(Result onFailure, Call call) {
    try {
        return call();
    } catch (...) {
        // Whatever was thrown is reduced to the caller's one failure value: 0 devices for Count,
        // MXMIDI_ERR_MEMORY for the rest.
        return onFailure;
    }
}

// The caller must hold g_lock, and keep it for as long as it uses the returned reference.
std::vector<Device>& ListLocked(DeviceKind kind, bool refresh) {
    const size_t k = static_cast<size_t>(kind);
    if (refresh || !g_listed[k]) {
        // Marked as listed only after ListDevices returns; if it throws, the former list and flag
        // stay as they were.
        g_lists[k] = devices::ListDevices(kind);
        g_listed[k] = true;
    }
    return g_lists[k];
}

int Count(DeviceKind kind) {
    return Guarded(0, [&] {
        std::lock_guard<std::mutex> lock(g_lock);
        // Counting refreshes the list, while DeviceAt reads the cached one. Indexes therefore
        // refer to the devices as last counted, until the next count or a change of test devices.
        return static_cast<int>(ListLocked(kind, true).size());
    });
}

bool DeviceAt(DeviceKind kind, int index, Device& device) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::vector<Device>& list = ListLocked(kind, false);
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return false;
    // Copied out, because the list may be replaced as soon as the lock is released.
    device = list[index];
    return true;
}

int Describe(DeviceKind kind, int index, char* text, int size) {
    return Guarded(MXMIDI_ERR_MEMORY, [&] {
        if (!text || size < 1)
            return MXMIDI_ERR_PARAM;
        Device device;
        if (!DeviceAt(kind, index, device))
            return MXMIDI_ERR_BADDEVICE;
        // Cuts a long name to size - 1 characters and ends it with a null: with size 5, "Synth"
        // becomes "Synt".
        lstrcpynA(text, device.name.c_str(), size);
        return MXMIDI_OK;
    });
}

// The caller must hold g_lock. When the counter comes to 32 or less, it starts again from
// kFirstPort.
MXPORT TakePortNumber() {
    const MXPORT number = g_nextPort++;
    if (g_nextPort <= 32)
        g_nextPort = kFirstPort;
    return number;
}

template <typename Port>
std::shared_ptr<Entry<Port>> Find(const std::map<MXPORT, std::shared_ptr<Entry<Port>>>& table, MXPORT number) {
    std::lock_guard<std::mutex> lock(g_lock);
    const auto it = table.find(number);
    return it == table.end() ? nullptr : it->second;
}

// Runs `call` on the open port `number` under its lock.
template <typename Port, typename Call>
int OnPort(const std::map<MXPORT, std::shared_ptr<Entry<Port>>>& table, MXPORT number, Call call) {
    return Guarded(MXMIDI_ERR_MEMORY, [&] {
        // Declared before the lock guard, so the guard releases the mutex before this reference,
        // perhaps the last one, lets the entry go.
        const auto entry = Find(table, number);
        if (!entry)
            return MXMIDI_ERR_BADPORT;
        std::lock_guard<std::mutex> lock(entry->lock);
        // Checked again under the lock, since Close may have emptied the entry between Find and
        // here.
        return entry->port ? call(*entry->port) : MXMIDI_ERR_BADPORT;
    });
}

// Takes the port out of the table, then closes it under its lock.
template <typename Port>
int Close(std::map<MXPORT, std::shared_ptr<Entry<Port>>>& table, MXPORT number) {
    return Guarded(MXMIDI_ERR_MEMORY, [&] {
        std::shared_ptr<Entry<Port>> entry;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            const auto it = table.find(number);
            if (it == table.end())
                return MXMIDI_ERR_BADPORT;
            entry = it->second;
            // Erasing first makes new calls fail at once with MXMIDI_ERR_BADPORT; the entry lock
            // below then waits for a call already running on the port.
            table.erase(it);
        }
        std::lock_guard<std::mutex> lock(entry->lock);
        if (!entry->port)
            return MXMIDI_ERR_BADPORT;
        const int result = entry->port->Close();
        // The port is destroyed whatever Close returned, so a failed close can't be repeated on
        // the same number.
        entry->port.reset();
        return result;
    });
}

template <typename Port, typename Opener>
MXPORT Open(std::map<MXPORT, std::shared_ptr<Entry<Port>>>& table, DeviceKind kind, int index, Opener open) {
    return Guarded<MXPORT>(MXMIDI_ERR_MEMORY, [&]() -> MXPORT {
        Device device;
        if (!DeviceAt(kind, index, device))
            return MXMIDI_ERR_BADDEVICE;
        MXPORT number = 0;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            // Drawn before opening, because an input port is built with its number. A failed open
            // uses the number up.
            number = TakePortNumber();
        }
        auto entry = std::make_shared<Entry<Port>>();
        // Stands if the opener returns no port and sets no result of its own.
        int result = MXMIDI_ERR_DEVICE;
        entry->port = open(device, number, result);
        if (!entry->port)
            return result;
        std::lock_guard<std::mutex> lock(g_lock);
        // Entered only once the port is open, so other calls can't find it half made.
        table[number] = std::move(entry);
        return number;
    });
}

bool Valid(const MidiEvent* e) { return e && midi::IsShortMessage(e->status, e->data1, e->data2); }

} // namespace

MXMIDI_API int GetNumOutDevices(void) { return Count(DeviceKind::MidiOut); }
MXMIDI_API int GetNumInDevices(void) { return Count(DeviceKind::MidiIn); }

MXMIDI_API int GetMidiOutDescription(int device, char* text, int size) {
    return Describe(DeviceKind::MidiOut, device, text, size);
}

MXMIDI_API int GetMidiInDescription(int device, char* text, int size) {
    return Describe(DeviceKind::MidiIn, device, text, size);
}

MXMIDI_API MXPORT OpenMidiOut(HWND, int device, DWORD, DWORD) {
    return Open(g_outputs, DeviceKind::MidiOut, device, [](const Device& d, MXPORT, int& result) {
        switch (d.source) {
        case DeviceSource::System:
            return mxmidi::OpenSystemOutput(d, result);
        case DeviceSource::Card:
            return mxmidi::OpenCardOutput(d, result);
        default:
            result = MXMIDI_OK;
            return mxmidi::OpenTestOutput();
        }
    });
}

// A null event is rejected as MXMIDI_ERR_PARAM, because the count is 1.
MXMIDI_API int PutMidiOut(MXPORT port, const MidiEvent* event) { return PutMidiOutEvents(port, event, 1); }

MXMIDI_API int PutMidiOutEvents(MXPORT port, const MidiEvent* events, int count) {
    return OnPort(g_outputs, port, [&](mxmidi::COutputPort& p) {
        if (count < 0 || (count > 0 && !events))
            return MXMIDI_ERR_PARAM;
        // The whole batch is checked and copied before Put, so one bad message among ten means
        // that none is sent.
        std::vector<midi::Event> checked;
        checked.reserve(static_cast<size_t>(count));
        for (const MidiEvent* e = events; e != events + count; ++e) {
            if (!Valid(e))
                return MXMIDI_ERR_PARAM;
            checked.push_back(midi::Event{e->time, e->status, e->data1, e->data2});
        }
        // An empty batch succeeds without reaching the port; for count 0 a null pointer is
        // accepted too.
        return checked.empty() ? MXMIDI_OK : p.Put(checked);
    });
}

MXMIDI_API int ResetMidiOut(MXPORT port) {
    return OnPort(g_outputs, port, [](mxmidi::COutputPort& p) { return p.Reset(); });
}

MXMIDI_API int FlushMidiOut(MXPORT port) {
    return OnPort(g_outputs, port, [](mxmidi::COutputPort& p) { return p.Flush(); });
}

MXMIDI_API int CloseMidiOut(MXPORT port) { return Close(g_outputs, port); }

MXMIDI_API MXPORT OpenMidiIn(HWND window, int device, DWORD, DWORD) {
    // The window and port number go to the input port as it is made; outputs need neither.
    return Open(g_inputs, DeviceKind::MidiIn, device, [window](const Device& d, MXPORT number, int& result) {
        switch (d.source) {
        case DeviceSource::System:
            return mxmidi::OpenSystemInput(d, window, number, result);
        case DeviceSource::Card:
            return mxmidi::OpenCardInput(d, window, number, result);
        default:
            result = MXMIDI_OK;
            return mxmidi::OpenTestInput(window, number);
        }
    });
}

MXMIDI_API int StartMidiIn(MXPORT port) {
    return OnPort(g_inputs, port, [](mxmidi::CInputPort& p) { return p.Start(); });
}

MXMIDI_API int StopMidiIn(MXPORT port) {
    return OnPort(g_inputs, port, [](mxmidi::CInputPort& p) { return p.Stop(); });
}

MXMIDI_API int CloseMidiIn(MXPORT port) { return Close(g_inputs, port); }

MXMIDI_API int GetMidiIn(MXPORT port, MidiEvent* event) {
    return OnPort(g_inputs, port, [&](mxmidi::CInputPort& p) {
        if (!event)
            return MXMIDI_ERR_PARAM;
        midi::Event e;
        // An empty queue is a normal answer and the caller may ask again; the remaining case is
        // reported as a device error.
        switch (p.Queue().Pop(e)) {
        case midi::Popped::Event:
            *event = MidiEvent{e.stamp, e.status, e.data1, e.data2, 0};
            return MXMIDI_OK;
        case midi::Popped::Empty:
            return MXMIDI_ERR_EMPTY;
        default:
            return MXMIDI_ERR_DEVICE;
        }
    });
}

// Kind 0 is output, 1 input. The names follow one another, each ending in a null, with an empty
// one closing the list: "A\0B\0\0" gives two devices. A null pointer passes on no list at all,
// unlike an empty list.
MXMIDI_API int MxMidiSetTestDevices(int kind, const char* names) {
    return Guarded(MXMIDI_ERR_MEMORY, [&] {
        if (kind != 0 && kind != 1)
            return MXMIDI_ERR_PARAM;
        const DeviceKind k = kind == 0 ? DeviceKind::MidiOut : DeviceKind::MidiIn;
        std::vector<std::string> list;
        for (const char* name = names; name && *name; name += lstrlenA(name) + 1)
            list.emplace_back(name);
        devices::SetTestSystemDevices(k, names ? &list : nullptr);
        std::lock_guard<std::mutex> lock(g_lock);
        // Cleared after the new names are set, so the next lookup lists again; clearing it earlier
        // would let another thread cache the former devices.
        g_listed[static_cast<size_t>(k)] = false;
        return MXMIDI_OK;
    });
}

// Serves a virtual card on a named pipe: one thread accepts connections, one thread per
// connection reads request frames and writes the card's replies.
#pragma once

#include <windows.h>

#include <fw/Handles.h>
#include <fw/Security.h>

#include <mutex>
#include <string>
#include <vector>

#include "card/VirtualCard.h"

namespace card {

constexpr const char* kDefaultPipeName = "\\\\.\\pipe\\zezar_ud";
// Connections served at once; a client beyond them waits for a free instance.
constexpr DWORD kMaxConnections = 64;

class CCardServer {
public:
    explicit CCardServer(VirtualCard& card) : card_(card) {}
    ~CCardServer() { Stop(); }
    CCardServer(const CCardServer&) = delete;
    CCardServer& operator=(const CCardServer&) = delete;

    // Creates the pipe and starts serving: local clients of this user (and SYSTEM) only,
    // at most kMaxConnections at once. False with the system's last error when the pipe
    // cannot be made (for instance another card already serves that name).
    bool Start(const std::string& pipeName);
    // Ends every connection and waits for the threads (signal, wait, close).
    void Stop();
    // Whether a connection may have a data section for its block data (on by default);
    // off, the card answers the request as an earlier card does, and every request
    // carries its data in its frames. Set before Start.
    void OfferDataSections(bool offer) { offerSections_ = offer; }
    // Signalled when a stop request came over the pipe.
    HANDLE StopRequested() const { return stopRequested_.Get(); }

private:
    static DWORD WINAPI AcceptThread(void* self);
    static DWORD WINAPI ConnectionThread(void* param);
    HANDLE CreateInstance(bool first);
    // The next instance to wait on; while every instance is connected, tried again until
    // one ends or the server stops.
    HANDLE NextInstance();
    void Accept();
    // A thread that serves the connected instance; the pipe is closed when none starts.
    void StartConnection(HANDLE pipe);
    // A connection's data section and the events of its mailbox: made on its client's
    // first ask, unnamed and this user's alone, kept until the connection ends (which
    // signals `ended`).
    struct Section {
        fw::CHandle mapping;
        fw::CMappedView view;
        cardmodel::DataSection shared;
        fw::CHandle requested, replied, ended;
        cardmodel::Frame requests, replies;  // the mailbox's, made once
        ~Section() {
            if (ended)
                SetEvent(ended.Get());
        }
    };

    void Serve(HANDLE pipe, uint32_t connection);
    // One overlapped read or write. While a read waits, requests in the mailbox of
    // `section` (when it has one) are served.
    bool Transfer(HANDLE pipe, HANDLE done, bool write, uint8_t* data, size_t size, DWORD& moved,
                  Section* section = nullptr, uint32_t connection = 0);
    bool WriteAll(HANDLE pipe, HANDLE done, cardmodel::Frame& frame);
    cardmodel::Frame ShareSection(size_t frameBytes, Section& section);
    // The reply to one whole request frame, from the pipe or the mailbox.
    cardmodel::Frame Answer(const uint8_t* frame, uint32_t length, uint32_t connection, Section& section);
    void ServeMailbox(Section& section, uint32_t connection);

    VirtualCard& card_;
    std::string pipeName_;
    fw::COwnerOnlySecurity pipeSecurity_;
    fw::COwnerOnlySecurity sectionSecurity_;
    fw::COwnerOnlySecurity eventSecurity_;
    bool offerSections_ = true;
    fw::CHandle nameClaim_;      // a named mutex: one card per pipe name
    fw::CHandle stopping_;       // manual reset: the server is shutting down
    fw::CHandle stopRequested_;  // manual reset: a client asked for a stop
    fw::CHandle acceptThread_;
    HANDLE nextInstance_ = INVALID_HANDLE_VALUE;
    uint32_t lastConnection_ = 0;  // connections are numbered from 1; 0 is this process's own calls
    std::mutex threadsMutex_;
    std::vector<fw::CHandle> connections_;
};

} // namespace card

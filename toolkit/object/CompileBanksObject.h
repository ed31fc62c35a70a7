// CCompileBanksObject: the in-memory model of one user bank file (".94k") while the
// bank editor works on it. It keeps the working instrument list as the text file
// "94L.tmp" beside the bank, three lists (instruments, drum-set instruments, waves),
// adds and removes instruments and drum sets, and writes the whole ".94k" back.
//
// The working files live in the bank directory: "94L.tmp" (the list), "94L.old" (the
// list while it is rewritten), "94L.mem" (the list while an instrument is added),
// "94i.tmp" and "smp.tmp" (instrument and wave chunks while a bank is saved); "94k.tmp"
// is the new bank, beside its target, until it is complete. The directory keeps the
// case of the bank path, for file systems that tell cases apart; the map header of the
// list names it lower-cased. Operations return 1 for success and 0 for failure unless
// stated; every message goes through one routine that keeps it in the message buffer
// and shows it with the host.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "ObjectHost.h"

namespace toolkit {
struct WaveReference;
}

#if defined(BRISANE_CLASS)
#elif defined(_WIN32) && defined(BRISANE_BUILD)
#define BRISANE_CLASS __declspec(dllexport)
#elif defined(_WIN32)
#define BRISANE_CLASS __declspec(dllimport)
#else
#define BRISANE_CLASS
#endif

// An instrument assigned to a program, or an instrument used by a drum set (there the
// program and variation are not used). In a drum definition of FillDrumDefinition the
// name is the drum set's, the program the set's and the variation the key.
struct Inst_typ {
    std::string name;  // the instrument file name without its extension
    std::uint16_t program = 0;
    std::uint16_t variation = 0;
    std::uint32_t checkSum = 0;
    std::uint32_t isNew = 0;   // 1: read the instrument file at the next save; 0: copy its chunk
    std::uint32_t offset = 0;  // file offset of its chunk in the last bank written
};

// A wave used by the instruments.
struct Pcm_typ {
    std::string name;  // index form: 13 blank-padded characters + "wav" or "smp"
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t checkSum = 0;
    std::uint16_t width = 0;  // 8 or 16
    std::uint32_t isNew = 0;  // 1: read the wave file at the next save
    std::uint32_t offset = 0;
    std::uint16_t refCount = 0;  // instrument uses
};

using InstrumentList = std::list<Inst_typ>;
using WaveList = std::list<Pcm_typ>;

class BRISANE_CLASS CCompileBanksObject {
public:
    // Empty lists, no bank, no status window; messages go to the platform's host.
    CCompileBanksObject();
    // The same with another host (tests and tools); the host must outlive the object.
    explicit CCompileBanksObject(toolkit::ObjectHost& host);
    virtual ~CCompileBanksObject();
    CCompileBanksObject(const CCompileBanksObject&) = delete;
    CCompileBanksObject& operator=(const CCompileBanksObject&) = delete;

    // The window that receives progress texts as `message` (wParam: the text, lParam:
    // the number); null for none.
    void SetStatusWindow(void* window, std::uint32_t message);

    // Sends `text` and `param` to the status window and returns its answer, or 1 when
    // there is no status window. 0 means cancel.
    long DisplayMessageAndTestOut(const char* text, std::uint32_t param);

    // Forgets the bank and the status window and frees the lists.
    void InitInternalSndBnk();
    void FreeMemory();

    // The file name of `path`, lower-cased, without its last four characters, padded
    // with blanks to at least 8 characters.
    std::string GetBankName(const std::string& path) const;

    // InitInternalSndBnk, then InitEmpty94KFile.
    int NewEmptyFile(const std::string& path);
    // Creates or truncates `path` as an empty bank and starts its working list with the
    // map header.
    int InitEmpty94KFile(const std::string& path);

    // Loads the bank at `path`; fills in its name (8 characters) and flag byte. An empty
    // file is a new bank named after the file.
    int Read94KFile(const std::string& path, std::string& name, int& flag);

    // MakeSoundBk to `path` when `useOutputPath` is set, else to the bank path.
    int Save94KFile(const std::string& name, int flag, const std::string& path, int useOutputPath);

    // Writes the bank with `name` (cut or padded to 8) and the low byte of `flag` to
    // `outputPath`, or to the bank path when it is null: each instrument file once (the
    // instruments first, then the drum-set instruments not among them), then the waves.
    // New entries are read from their files, the others copied from the bank path. The
    // new file is written under "94k.tmp" beside the target and replaces it only when
    // complete: on failure or cancel the target and the lists are as before. After
    // success the target is the bank path (a working list in another directory moves
    // along) and every entry is an old one. Progress texts 23052 to 23054 go through
    // DisplayMessageAndTestOut.
    int MakeSoundBk(const std::string& name, int flag, const char* outputPath);

    // 1 when the file `fileName` of the bank directory can be opened for reading.
    int CheckIf94IIsOK(const std::string& fileName) const;

    // Inserts an instrument in (program, variation) order; 0, with a message, when that
    // pair is already used.
    int PutIns(const std::string& name, std::uint16_t program, std::uint16_t variation, int isNew);
    // Appends a drum-set instrument unless one of that name is listed; `isNew` set marks
    // it, listed or not, to be read from its file at the next save. Returns 1.
    int PutDrmIns(const std::string& name, int isNew = 0);

    // Unlinks and frees one entry of the instrument, drum-set or wave list; 0 when the
    // entry is in none of them.
    int Delete(const Inst_typ& entry);
    int Delete(const Pcm_typ& entry);

    // No effect. Returns 1.
    int DelBank(std::uint16_t bank);

    // Adds the instrument file `fileName` (at most 15 characters) of the bank directory.
    // `instrument` 1: as program `first`, variation `second` (`third` unused); 0: as the
    // drum set of program `second` on the keys `first` to `third`. Its waves join the
    // wave list. On failure the lists and "94L.tmp" are as before.
    int AddIns(const std::string& fileName, std::uint16_t first, std::uint16_t second, std::uint16_t third,
               int instrument);

    // Appends the drum set "Drm<program>" playing `name` on the keys `lowKey` to
    // `highKey` to the working list, in place of any drum set of that program.
    int AddDrumSetIn94L(const std::string& name, std::uint16_t program, std::uint16_t lowKey,
                        std::uint16_t highKey);

    // Removes the assignment of program `program`, variation `variation` from the list
    // and the lists, and the waves no other instrument uses. Returns 0 when removed, 1
    // when no instrument had that assignment (the list is rewritten unchanged), 2 when
    // the instrument's data cannot be read or held, 3 when the bank's "INSX" is unusable
    // or lacks the instrument, 4 when the bank cannot be opened, 5 when the instrument
    // file cannot be opened, 10 when the list cannot be rewritten.
    int DelIns(std::uint16_t program, std::uint16_t variation);

    // Replaces `result` with one entry per drum key of the list file `listPath`: drum
    // sets newest first, keys ascending. Returns 1, with an empty list when the file
    // cannot be read.
    int FillDrumDefinition(InstrumentList& result, const std::string& listPath);

    // Removes the working files of the object and of the compiler from the bank
    // directory. Returns 1.
    int ClearFiles();

    const InstrumentList& Instruments() const { return instruments_; }
    const InstrumentList& DrumInstruments() const { return drums_; }
    const WaveList& Waves() const { return waves_; }
    const std::string& BankPath() const { return bankPath_; }
    const std::string& BankDirectory() const { return bankDirectory_; }
    // The last message, at most 255 characters.
    const std::string& MessageBuffer() const { return message_; }
    // 1 after a successful save.
    int Saved() const { return saved_; }

private:
    struct SaveJob;

    // The one routine of every message: kept in the message buffer, then shown.
    void Message(const std::string& text) noexcept;
    std::function<void(const std::string&)> Sink();
    template <typename Result, typename Body>
    Result Guard(Result failure, Body&& body) noexcept;

    std::string InBankDirectory(const std::string& name) const;
    void SetBank(const std::string& path);
    int StartWorkingList(const std::string& body);
    bool LoadList(const std::string& listPath);

    bool AddInstrument(const std::string& fileName, std::uint16_t first, std::uint16_t second, std::uint16_t third,
                       bool instrument, const std::string& list);
    bool AddWave(const toolkit::WaveReference& reference);
    void InsertWave(Pcm_typ wave);
    int RemoveInstrument(std::uint16_t program, std::uint16_t variation);

    // "94L.tmp" is renamed "94L.old" and read, then written anew; abandoning puts the old
    // list back.
    // `edit` makes the new list from the old one, or refuses (false) to leave it as it was.
    template <typename Edit>
    bool RewriteList(Edit&& edit);
    bool BeginListRewrite(std::string& list);
    bool FinishListRewrite(const std::string& list);
    void AbandonListRewrite() noexcept;
    bool WithoutDrumSets(const std::string& list, std::uint16_t program, std::string& kept);

    long Progress(unsigned id, int number);
    int SaveBank(const std::string& name, int flag, const std::string& target);
    bool StoreInstrument(SaveJob& job, Inst_typ& entry);
    bool StoreWave(SaveJob& job, Pcm_typ& wave);
    bool WriteNewBank(SaveJob& job, const std::string& name, int flag, const std::string& list,
                      std::uint64_t instrumentBytes, const std::string& path);

    toolkit::ObjectHost* host_;
    int saved_ = 0;
    void* statusWindow_ = nullptr;
    std::uint32_t statusMessage_ = 0;
    std::string bankPath_;
    std::string bankDirectory_;
    std::string message_;
    InstrumentList instruments_;
    InstrumentList drums_;
    WaveList waves_;
};

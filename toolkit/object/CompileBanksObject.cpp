/*
 * Keeps an open sound bank in two forms that must agree: lists of instruments, drum instruments
 * and waves in memory, and a text working list in the bank's directory. Opening or creating a bank
 * resets the object, sets the directory and writes that list, so the calls that edit it depend on
 * this having happened. Adding and deleting instruments change both forms, and adding restores the
 * old state when a step fails. Wave entries carry use counts, raised as instruments are added and
 * lowered as they are removed. Failures come back as return codes, in many cases with a text shown
 * through the host.
 */
#include "Brisane.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "common/Text.h"
#include "format/Bank94k.h"
#include "format/CheckSum.h"
#include "format/Chunk.h"
#include "format/FilePlace.h"
#include "format/Instrument94i.h"
#include "format/InstrumentList.h"
#include "object/ListText.h"
#include "object/ObjectGuard.h"
#include "object/ObjectHost.h"
#include "object/WorkFiles.h"

using namespace common;
using namespace toolkit;

namespace {

constexpr std::size_t kMessageBufferSize = 256;
// Counts the whole file name with its extension, so "piano.94i" uses 9 of the 15.
constexpr std::size_t kMaxInsFileName = 15;
// FillDrumDefinition cuts longer set names to this length instead of refusing them.
constexpr std::size_t kMaxDrumSetName = 18;

// Returns the line with its newline and moves position past it, so callers can copy lines they
// keep byte for byte. For "ab\ncd" the first call gives "ab\n" and position 3, the second gives
// "cd" and position 5. At the end of the text it returns an empty string, so callers loop while
// position is below the size.
std::string ListLine(std::string_view text, std::size_t& position) {
    const std::size_t newline = text.find('\n', position);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string line(text.substr(position, end - position));
    position = end;
    return line;
}

// The statement of one list line; false for a comment or a blank line.
bool ParseLine(std::string_view line, ListStatement& statement) {
    // Strips "\r\n" as well as "\n". Only this view shrinks; the caller's own line keeps its
    // ending.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return ParseListLine(line, statement);
}

// A key line gives the sound of one key inside a drum set: it has a name, and either no keyword or
// the Exc one.
bool IsKeyLine(const ListStatement& statement) {
    return statement.named && (statement.keyword == kKeywordNone || statement.keyword == kKeywordExc);
}

// What must follow `text` so that a line appended to it stands on its own.
const char* LineBreakAfter(const std::string& text) { return !text.empty() && text.back() != '\n' ? "\n" : ""; }

} // namespace

CCompileBanksObject::CCompileBanksObject() : CCompileBanksObject(DefaultObjectHost()) {}

// The host is kept by address, so it has to outlive this object.
CCompileBanksObject::CCompileBanksObject(ObjectHost& host) : host_(&host) {}

CCompileBanksObject::~CCompileBanksObject() = default;

// Must not throw, because it is called from exception handlers and from the rollback in AddIns.
// Texts are cut to 255 characters.
void CCompileBanksObject::Message(const std::string& text) noexcept {
    try {
        message_.assign(text, 0, kMessageBufferSize - 1);
        host_->ShowMessage(message_);
    } catch (...) {
        // Not even room for the text: the operation still returns its failure.
    }
}

// Call this only from inside a catch block: it rethrows the current exception to sort it by type,
// and a bare throw with no exception in flight ends the program.
void CCompileBanksObject::ReportException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory");
    } catch (const std::exception& failure) {
        // Joining the text can itself run out of memory. The inner try catches that, since an
        // exception leaving this noexcept method would end the program.
        try {
            Message(std::string("Unexpected error: ") + failure.what());
        } catch (...) {
            Message("Not enough memory");
        }
    } catch (...) {
        Message("Unexpected error");
    }
}

// The returned function holds this object's address and must not be called after the object is
// gone.
MessageSink CCompileBanksObject::Sink() {
    return [this](const std::string& text) { Message(text); };
}

// Plain concatenation: bankDirectory_ has to end in a separator unless it is empty.
std::string CCompileBanksObject::InBankDirectory(const std::string& name) const { return bankDirectory_ + name; }

void CCompileBanksObject::SetBank(const std::string& path) {
    bankPath_ = path;
    bankDirectory_ = DirectoryOf(path);
}

void CCompileBanksObject::SetStatusWindow(void* window, std::uint32_t message) {
    statusWindow_ = window;
    statusMessage_ = message;
}

// The answer is 1 when no window is set or the host could not deliver the status, so callers get
// the same result as from a receiver that answered 1.
long CCompileBanksObject::DisplayMessageAndTestOut(const char* text, std::uint32_t param) {
    long answer = 1;
    if (statusWindow_ == nullptr || !host_->SendStatus(statusWindow_, statusMessage_, text, param, answer))
        return 1;
    return answer;
}

// Also forgets the status window. Since Read94KFile and NewEmptyFile start here, SetStatusWindow
// has to be called again after either of them.
void CCompileBanksObject::InitInternalSndBnk() {
    bankPath_.clear();
    bankDirectory_.clear();
    statusWindow_ = nullptr;
    statusMessage_ = 0;
    FreeMemory();
}

// Any reference or pointer a caller holds to a list entry is invalid after this.
void CCompileBanksObject::FreeMemory() {
    instruments_.clear();
    drums_.clear();
    waves_.clear();
}

// An exception here gives an empty name and no message.
std::string CCompileBanksObject::GetBankName(const std::string& path) const {
    try {
        return BankNameFromPath(path);
    } catch (...) {
        return std::string();
    }
}

int CCompileBanksObject::NewEmptyFile(const std::string& path) {
    InitInternalSndBnk();
    return InitEmpty94KFile(path);
}

// Leaves an empty file at path, dropping what it held. SetBank must run before StartWorkingList,
// which takes both the list's location and its header from bankDirectory_.
int CCompileBanksObject::InitEmpty94KFile(const std::string& path) {
    return Guard(0, [&] {
        if (!WriteWholeFile(path, std::string())) {
            Message("Can't open User Bank File");
            return 0;
        }
        SetBank(path);
        return StartWorkingList(std::string());
    });
}

// Replaces the whole working list with a fresh header followed by body. bankDirectory_ must
// already be set.
int CCompileBanksObject::StartWorkingList(const std::string& body) {
    if (!WriteWholeFile(InBankDirectory(kWorkingList), WorkingListHeader(bankDirectory_) + body)) {
        Message("Error in create 94L file");
        return 0;
    }
    return 1;
}

int CCompileBanksObject::Read94KFile(const std::string& path, std::string& name, int& flag) {
    InitInternalSndBnk();
    return Guard(0, [&] {
        // Only the directory is set here, because the working list needs it. bankPath_, name and
        // flag are filled in once everything has loaded, so a failed read leaves the path empty
        // and the caller's values untouched.
        bankDirectory_ = DirectoryOf(path);
        UserBank bank;
        {
            FileSource source;
            if (!source.Open(path)) {
                Message("Can't open User Bank File");
                return 0;
            }
            if (!ReadUserBank(source, bank, Sink()))
                return 0;
        }
        // A stored map header names the directory the bank was saved from; the working
        // list gets one for where the bank is now, and a save keeps exactly one.
        if (!StartWorkingList(std::string(WithoutMapHeader(bank.list))) || !LoadList(InBankDirectory(kWorkingList))) {
            FreeMemory();
            return 0;
        }
        // Waves keep the order of the bank's index and its use counts. The zero after the width
        // sets them apart from waves that AddWave creates, which carry 1 there.
        for (const WaveIndexEntry& entry : bank.waves)
            waves_.push_back(Pcm_typ{entry.name, entry.first, entry.last, entry.checkSum, entry.width, 0, 0,
                                     entry.refCount});
        SetBank(path);
        name = bank.name;
        flag = bank.flag;
        return 1;
    });
}

// Fills instruments_ and drums_ from the list; waves are not part of it. Two instruments with the
// same program and variation make the load fail, because PutIns refuses the second.
bool CCompileBanksObject::LoadList(const std::string& listPath) {
    std::string text;
    if (!ReadWholeFile(listPath, text)) {
        Message("Error in create 94L file");
        return false;
    }
    std::size_t position = 0;
    ListStatement statement;
    bool inDrumSet = false;
    while (NextListStatement(text, position, statement, Sink())) {
        if (statement.keyword == kKeywordIns && statement.count >= 1) {
            // A line with a single number stands for variation 0. DelIns reads such lines the same
            // way.
            const auto program = static_cast<std::uint16_t>(statement.numbers[0]);
            const auto variation = static_cast<std::uint16_t>(statement.count > 1 ? statement.numbers[1] : 0);
            if (!PutIns(statement.name, program, variation, 0))
                return false;
        } else if (statement.keyword == kKeywordDrm) {
            inDrumSet = true;
        } else if (statement.keyword == kKeywordEnd) {
            inDrumSet = false;
        } else if (inDrumSet && IsKeyLine(statement)) {
            // A set that uses one instrument on three keys still yields one entry, since PutDrmIns
            // ignores a name it already has.
            PutDrmIns(statement.name);
        }
    }
    return true;
}

// With useOutputPath zero, path is ignored and MakeSoundBk receives a null pointer.
int CCompileBanksObject::Save94KFile(const std::string& name, int flag, const std::string& path, int useOutputPath) {
    return MakeSoundBk(name, flag, useOutputPath ? path.c_str() : nullptr);
}

// Tests only that the file can be opened, not what it contains.
int CCompileBanksObject::CheckIf94IIsOK(const std::string& fileName) const {
    return CanOpenForReading(InBankDirectory(fileName)) ? 1 : 0;
}

// Keeps instruments_ sorted by program, then variation, with no pair twice. With (1,0), (1,8) and
// (2,0) present, (1,4) goes in before (1,8), while a second (1,8) is refused with a message.
int CCompileBanksObject::PutIns(const std::string& name, std::uint16_t program, std::uint16_t variation, int isNew) {
    return Guard(0, [&] {
        auto place = instruments_.begin();
        while (place != instruments_.end() &&
               (place->program < program || (place->program == program && place->variation < variation)))
            ++place;
        if (place != instruments_.end() && place->program == program && place->variation == variation) {
            Message(Format("Prog nb %d  Variation %d already used...", program, variation));
            return 0;
        }
        instruments_.insert(place, Inst_typ{name, program, variation, 0, isNew ? 1u : 0u, 0});
        return 1;
    });
}

// Drum instruments are unique by name and stay in the order they were first added. Their program
// and variation remain 0; the set's numbers live only in the working list.
int CCompileBanksObject::PutDrmIns(const std::string& name, int isNew) {
    return Guard(0, [&] {
        for (Inst_typ& entry : drums_)
            if (entry.name == name) {
                // Added again from its file: the file is what the next save stores.
                entry.isNew |= isNew ? 1u : 0u;
                return 1;
            }
        drums_.push_back(Inst_typ{name, 0, 0, 0, isNew ? 1u : 0u, 0});
        return 1;
    });
}

// Finds the entry by address, not by value: the argument must be the list element itself, and a
// copy gives 0. After a result of 1 the caller's reference is dead. The working list is not
// changed.
int CCompileBanksObject::Delete(const Inst_typ& entry) {
    for (InstrumentList* list : {&instruments_, &drums_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (&*it == &entry) {
                list->erase(it);
                return 1;
            }
    return 0;
}

// Matches by address as well, and removes the wave whatever its use count.
int CCompileBanksObject::Delete(const Pcm_typ& entry) {
    for (auto it = waves_.begin(); it != waves_.end(); ++it)
        if (&*it == &entry) {
            waves_.erase(it);
            return 1;
        }
    return 0;
}

int CCompileBanksObject::DelBank(std::uint16_t) { return 1; }

// Adds an instrument or a drum set completely or not at all. For an instrument, first is the
// program and second the variation. For a drum set, first is the low key, second the program and
// third the high key.
int CCompileBanksObject::AddIns(const std::string& fileName, std::uint16_t first, std::uint16_t second,
                                std::uint16_t third, int instrument) {
    // The copies are taken before anything changes, so that undoing needs only swaps, which
    // allocate no memory.
    InstrumentList savedInstruments;
    InstrumentList savedDrums;
    WaveList savedWaves;
    try {
        savedInstruments = instruments_;
        savedDrums = drums_;
        savedWaves = waves_;
    } catch (...) {
        ReportException();
        return 0;
    }
    if (fileName.size() > kMaxInsFileName) {
        Message("AddIns : SentName is to long (>15 char). Can't add this instrument...");
        return 0;
    }
    const std::string listPath = InBankDirectory(kWorkingList);
    const std::string backupPath = InBankDirectory(kListBackup);
    std::string list;
    if (!ReadWholeFile(listPath, list)) {
        Message(Format("Can' open file 94L.tmp %s", SystemReason(errno).c_str()));
        return 0;
    }
    // An empty list gets no backup file. Rolling back does not depend on one, because it writes
    // the text held in memory.
    if (!list.empty() && !WriteWholeFile(backupPath, list)) {
        Message(Format("Can't update file 94L. %s", SystemReason(errno).c_str()));
        RemoveFile(backupPath);
        return 0;
    }
    const auto rollBack = [&]() noexcept {
        instruments_.swap(savedInstruments);
        drums_.swap(savedDrums);
        waves_.swap(savedWaves);
        // The backup goes only once the old list is back in place. If that write fails, the backup
        // stays on disk as the remaining copy.
        if (WriteWholeFile(listPath, list))
            RemoveFile(backupPath);
        else
            Message(Format("Can't update file 94L. %s", SystemReason(errno).c_str()));
        return 0;
    };
    try {
        if (!AddInstrument(fileName, first, second, third, instrument != 0, list))
            return rollBack();
    } catch (...) {
        ReportException();
        return rollBack();
    }
    RemoveFile(backupPath);
    return 1;
}

// Changes the lists and the working list step by step and undoes nothing itself: returning false
// or throwing relies on AddIns to restore both.
bool CCompileBanksObject::AddInstrument(const std::string& fileName, std::uint16_t first, std::uint16_t second,
                                        std::uint16_t third, bool instrument, const std::string& list) {
    const std::string path = InBankDirectory(fileName);
    FileSource file;
    if (!file.Open(path))
        return false;
    // Takes everything before the first dot, or the whole name if there is none.
    const std::string name = fileName.substr(0, fileName.find('.'));
    std::string indexName;
    if (!MakeIndexName(name, "94i", indexName)) {
        // The bank's index holds at most 13 characters of a name.
        Message(Format("AddIns : instrument name %s is empty or longer than 13 char. Can't add this instrument...",
                       name.c_str()));
        return false;
    }
    // Only a warning: the same instrument may be placed under several programs.
    for (const Inst_typ& entry : instruments_)
        if (entry.name == name) {
            Message(Format("Warning: instrument %s is already used in the Sound Bank.", name.c_str()));
            break;
        }
    if (instrument) {
        // PutIns runs before the file is touched, so a program and variation already taken are
        // refused without writing a line.
        if (!PutIns(name, first, second, 1))
            return false;
        // list is the text AddIns has just read. It shows whether the last line lacks a newline,
        // in which case the new line would otherwise run on from it.
        if (!AppendToFile(InBankDirectory(kWorkingList),
                          LineBreakAfter(list) + ListInstrumentLine(name, first, second))) {
            Message(Format("Can' find file 94L.tmp (%s)", SystemReason(errno).c_str()));
            return false;
        }
    } else if (!PutDrmIns(name, 1) || !AddDrumSetIn94L(name, second, first, third)) {
        return false;
    }

    Bytes data;
    std::size_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    // InstrumentFileData gives the offset and length of the part to scan, and ScanInstrument sees
    // only that range.
    if (!ReadAll(file, data) || !InstrumentFileData(data.data(), data.size(), dataOffset, dataLength)) {
        Message(Format("Problem with header length (%s)", fileName.c_str()));
        return false;
    }
    InstrumentScan scan;
    std::string error;
    if (!ScanInstrument(data.data() + dataOffset, dataLength, path, scan, error)) {
        Message(error);
        return false;
    }
    for (const WaveReference& reference : scan.waves)
        if (!AddWave(reference))
            return false;
    return true;
}

// Records one more use of a wave, creating its entry with a count of 1 if the name is new. A known
// wave is merged, its range widened and its count raised. Returning false makes AddIns undo the
// whole addition.
bool CCompileBanksObject::AddWave(const WaveReference& reference) {
    const std::string fileName = WaveFileName(reference.name);
    FileSource file;
    if (!file.Open(InBankDirectory(fileName))) {
        Message(Format("Can't open file (%s)", fileName.c_str()));
        return false;
    }
    Pcm_typ wave{reference.name, reference.first, reference.last, WaveCheckSum(file), reference.width, 1, 0, 1};
    for (auto it = waves_.begin(); it != waves_.end(); ++it) {
        if (it->name != wave.name)
            continue;
        // Tested before the checksum, so a same-named wave of another width is accepted with a
        // warning. This use is not counted and the existing entry stays as it is.
        if (it->width != wave.width) {
            Message(Format("Pcm %s is used with 8 bits wide and 16 bits wide. You 'd better use it 16 bits only!",
                           wave.name.c_str()));
            return true;
        }
        if (it->checkSum != wave.checkSum) {
            Message(Format("Eorror : 2 different Pcms whith the same name (%s)", wave.name.c_str()));
            return false;
        }
        // Copied out before the erase below ends the entry's life. Starting from the existing
        // entry keeps its other fields, such as the mark of a wave stored in the bank. An entry
        // covering 0 to 100 and a reference to 50 to 300 give 0 to 300.
        wave = *it;
        wave.first = std::min(wave.first, reference.first);
        wave.last = std::max(wave.last, reference.last);
        ++wave.refCount;
        // A wider range may move the wave up the length order.
        waves_.erase(it);
        break;
    }
    InsertWave(std::move(wave));
    return true;
}

// Inserts by falling range length, ahead of waves of equal length: into lengths 500, 300, 100 a
// new 300 goes second. Lengths are computed in 64 bits so that the difference cannot wrap.
void CCompileBanksObject::InsertWave(Pcm_typ wave) {
    const auto length = [](const Pcm_typ& w) { return static_cast<std::int64_t>(w.last) - w.first; };
    auto place = waves_.begin();
    while (place != waves_.end() && length(*place) > length(wave))
        ++place;
    waves_.insert(place, std::move(wave));
}

// Moves the working list aside and reads it. Until FinishListRewrite or AbandonListRewrite runs
// there is no file under the working name, so one of them has to follow a success.
bool CCompileBanksObject::BeginListRewrite(std::string& list) {
    const std::string listPath = InBankDirectory(kWorkingList);
    const std::string oldPath = InBankDirectory(kListOld);
    // On some platforms rename refuses a target that exists. An old file left behind is therefore
    // removed and the rename tried once more.
    if (std::rename(listPath.c_str(), oldPath.c_str()) != 0) {
        RemoveFile(oldPath);
        if (std::rename(listPath.c_str(), oldPath.c_str()) != 0) {
            Message(Format("Can't update file 94L. %s", SystemReason(errno).c_str()));
            return false;
        }
    }
    if (!ReadWholeFile(oldPath, list)) {
        Message(Format("Can't update file 94L. %s", SystemReason(errno).c_str()));
        AbandonListRewrite();
        return false;
    }
    return true;
}

// The old list is deleted only after the new one is written, so a failed write can still be
// undone.
bool CCompileBanksObject::FinishListRewrite(const std::string& list) {
    if (!WriteWholeFile(InBankDirectory(kWorkingList), list)) {
        Message(Format("Can't update file 94L. %s", SystemReason(errno).c_str()));
        AbandonListRewrite();
        return false;
    }
    RemoveFile(InBankDirectory(kListOld));
    return true;
}

void CCompileBanksObject::AbandonListRewrite() noexcept {
    try {
        const std::string listPath = InBankDirectory(kWorkingList);
        // A partly written list has to go first, or the rename may fail because its target exists.
        RemoveFile(listPath);
        if (std::rename(InBankDirectory(kListOld).c_str(), listPath.c_str()) != 0)
            Message(Format("Can't update file 94L. %s", SystemReason(errno).c_str()));
    } catch (...) {
        ReportException();
    }
}

// Runs edit between the two halves of a list rewrite. edit gets the old text and an empty string
// to fill with the complete new text; returning false or throwing puts the old file back.
template <typename Edit>
bool CCompileBanksObject::RewriteList(Edit&& edit) {
    std::string list;
    if (!Guard(false, [&] { return BeginListRewrite(list); }))
        return false;
    try {
        std::string text;
        if (!edit(list, text)) {
            AbandonListRewrite();
            return false;
        }
        return FinishListRewrite(text);
    } catch (...) {
        ReportException();
        AbandonListRewrite();
        return false;
    }
}

// Replaces the set stored under program, if there is one; the new set goes to the end of the list.
int CCompileBanksObject::AddDrumSetIn94L(const std::string& name, std::uint16_t program, std::uint16_t lowKey,
                                         std::uint16_t highKey) {
    return RewriteList([&](const std::string& list, std::string& text) {
        if (!WithoutDrumSets(list, program, text))
            return false;
        text += LineBreakAfter(text);
        text += ListDrumSetLines(name, program, lowKey, highKey);
        return true;
    }) ? 1 : 0;
}

// Copies the list without the sets of the given program, dropping each from its Drm line through
// its End line. Other lines, comments included, are kept unchanged. It returns false if a new set
// starts inside one being dropped, since its end is then unknown.
bool CCompileBanksObject::WithoutDrumSets(const std::string& list, std::uint16_t program, std::string& kept) {
    kept.clear();
    std::size_t position = 0;
    bool dropping = false;
    bool found = false;
    while (position < list.size()) {
        const std::string line = ListLine(list, position);
        ListStatement statement;
        const bool isStatement = ParseLine(line, statement);
        const bool startsSet = isStatement && statement.keyword == kKeywordDrm;
        if (dropping) {
            if (startsSet) {
                Message("Error found while parsing 94L file: Drum Set begin found before end.");
                return false;
            }
            dropping = !(isStatement && statement.keyword == kKeywordEnd);
            continue;
        }
        // A Drm line without a number matches no program and is kept.
        if (startsSet && statement.count >= 1 && statement.numbers[0] == program) {
            // A second set with the same program is dropped too, with a warning.
            if (found)
                Message(Format("Warning : %s Drumset was found in 2 different places... Inconsistent 94L. file may "
                               "give bad 94B file at compilation...",
                               statement.name.c_str()));
            found = true;
            dropping = true;
            continue;
        }
        kept += line;
    }
    return true;
}

// Edits the working list first, then the lists in memory. Returns 0 when done, 10 if the list
// could not be rewritten, 1 if no such instrument is loaded, 2 if its data could not be read or
// scanned or an exception occurred, 3 for trouble with the bank's index, 4 if the bank cannot be
// opened and 5 if a new instrument's file cannot be opened.
int CCompileBanksObject::DelIns(std::uint16_t program, std::uint16_t variation) {
    const bool rewritten = RewriteList([&](const std::string& list, std::string& kept) {
        std::size_t position = 0;
        while (position < list.size()) {
            const std::string line = ListLine(list, position);
            ListStatement statement;
            const bool assignment = ParseLine(line, statement) && statement.keyword == kKeywordIns;
            // A line with only a program counts as variation 0, so program 5 alone matches (5,0)
            // but not (5,1).
            const bool matches = assignment && statement.numbers[0] == program &&
                                 ((statement.count == 1 && variation == 0) ||
                                  (statement.count >= 2 && statement.numbers[1] == variation));
            if (!matches)
                kept += line;
        }
        return true;
    });
    if (!rewritten)
        return 10;
    return Guard(2, [&] { return RemoveInstrument(program, variation); });
}

int CCompileBanksObject::RemoveInstrument(std::uint16_t program, std::uint16_t variation) {
    auto entry = instruments_.begin();
    while (entry != instruments_.end() && !(entry->program == program && entry->variation == variation))
        ++entry;
    if (entry == instruments_.end())
        return 1;
    // Copied because the name and the isNew mark are needed after the erase.
    const Inst_typ removed = *entry;
    instruments_.erase(entry);

    Bytes data;
    // An instrument added since the last save is read from its own file. Others are looked up in
    // the bank's INSX chunk and read at the offset given there.
    if (removed.isNew) {
        const std::string path = InBankDirectory(removed.name + ".94i");
        FileSource file;
        if (!file.Open(path))
            return 5;
        if (!ReadAll(file, data)) {
            Message(Format("Can't read %s", path.c_str()));
            return 2;
        }
    } else {
        FileSource bank;
        if (!bank.Open(bankPath_))
            return 4;
        Bytes insx;
        std::vector<InstrumentIndexEntry> index;
        std::string error;
        if (ReadChunk(bank, "INSX", insx, Sink()) != ChunkStatus::Ok)
            return 3;
        if (!ParseInsx(insx, index, error)) {
            Message(bankPath_ + ": " + error);
            return 3;
        }
        const InstrumentIndexEntry* stored = nullptr;
        for (const InstrumentIndexEntry& candidate : index)
            if (ShortName(candidate.name) == removed.name) {
                stored = &candidate;
                break;
            }
        if (stored == nullptr) {
            Message(Format("%s not found in INSX", removed.name.c_str()));
            return 3;
        }
        if (ReadChunkAt(bank, stored->offset, data) != ChunkStatus::Ok) {
            Message(Format("Can't read %s", removed.name.c_str()));
            return 2;
        }
    }
    InstrumentScan scan;
    std::string error;
    if (!ScanInstrument(data.data(), data.size(), removed.name, scan, error)) {
        Message(error);
        return 2;
    }
    for (const WaveReference& reference : scan.waves)
        for (auto wave = waves_.begin(); wave != waves_.end(); ++wave)
            // Only the uses AddIns counted: a wave met with the other width was not.
            if (wave->name == reference.name && wave->width == reference.width) {
                // Each reference gives back one use: a count of 2 becomes 1, and a count of 1
                // removes the wave. The range of a wave that stays is not narrowed. The break
                // below is needed because the erase invalidates the iterator.
                if (wave->refCount <= 1)
                    waves_.erase(wave);
                else
                    --wave->refCount;
                break;
            }
    return 0;
}

// Lists the keys of the drum sets in listPath, one entry per key, with the set's name and program
// and the key number in the variation field. It returns 1 even on failure, when result is empty.
int CCompileBanksObject::FillDrumDefinition(InstrumentList& result, const std::string& listPath) {
    result.clear();
    const int filled = Guard(0, [&] {
        std::string text;
        if (!ReadWholeFile(listPath, text))
            return 0;
        InstrumentList set;
        std::string setName;
        std::uint16_t setProgram = 0;
        std::uint16_t key = 0;
        bool inDrumSet = false;
        const auto endSet = [&] {
            // Splicing at the front puts later sets first: sets A then B come out as B's keys,
            // then A's, each in key order. It also empties set for the next one.
            result.splice(result.begin(), set);
            inDrumSet = false;
        };
        std::size_t position = 0;
        ListStatement statement;
        while (NextListStatement(text, position, statement, Sink())) {
            if (statement.keyword == kKeywordDrm) {
                // Closes a set that had no End line, where WithoutDrumSets would refuse the list.
                endSet();
                inDrumSet = true;
                setName = statement.named ? statement.name.substr(0, kMaxDrumSetName) : std::string();
                setProgram = static_cast<std::uint16_t>(statement.count >= 1 ? statement.numbers[0] : 0);
                // The second number is the first key, and each key line takes the next one:
                // starting at 36, three lines become 36, 37 and 38.
                key = static_cast<std::uint16_t>(statement.count >= 2 ? statement.numbers[1] : 0);
            } else if (statement.keyword == kKeywordEnd) {
                endSet();
            } else if (inDrumSet && IsKeyLine(statement) && !setName.empty()) {
                set.push_back(Inst_typ{setName, setProgram, key++, 0, 0, 0});
            }
        }
        endSet();
        return 1;
    });
    // An exception may come after some sets were already moved into result, so they are dropped
    // here.
    if (!filled)
        result.clear();
    return 1;
}

int CCompileBanksObject::ClearFiles() {
    // Without a bank there is no directory of working files.
    if (bankPath_.empty())
        return 1;
    // Results are ignored, so a file that was never created does no harm.
    for (const char* name : {kWorkingList, kListOld, kListBackup, kInstrumentChunks, kWaveChunks, kNewBank,
                             "param.tmp", "map.ini"})
        RemoveFile(InBankDirectory(name));
    return 1;
}

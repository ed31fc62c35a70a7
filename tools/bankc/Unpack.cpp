/*
 * Writes the contents of a bank description out as separate files in one folder. Unpack reads the
 * index, makes the folder and sends each instrument and wave through UnpackChunk, which checks the
 * name before reading the chunk and hands the bytes to WriteWhole. The list comes last, rewritten
 * by ListForFolder to name the folder. The first failure stops the run, and files already put in
 * place stay there.
 */
#include "Unpack.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "format/Bank94k.h"
#include "format/ByteStream.h"
#include "format/Chunk.h"
#include "format/FilePlace.h"
#include "format/InstrumentList.h"

namespace bankc {

using namespace toolkit;

namespace {

// A name from the description's index is written only as a plain file name in the folder.
bool IsPlainFileName(const std::string& name) {
    // Both slashes and the colon are refused on every system, so a name such as "..\x.94i" is
    // turned down even where a backslash is an ordinary character.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

bool WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size, const MessageSink& sink) {
    const std::string temporary = path + ".tmp";
    FileSink out;
    std::string reason;
    // The chain stops at the first step that fails. The file is closed before it is moved, so the
    // final name is not given to a half-written file.
    if (out.Create(temporary) && out.Write(data, size) && out.Close() && PutFileInPlace(temporary, path, reason))
        return true;
    std::remove(temporary.c_str());
    Report(sink, Format("Can't write %s %s", path.c_str(), reason.c_str()));
    return false;
}

// The folder must already end in a separator, because the name is simply appended to it.
bool UnpackChunk(ByteSource& bank, std::uint32_t offset, const std::string& folder, const std::string& name,
                 const MessageSink& sink) {
    if (!IsPlainFileName(name)) {
        Report(sink, Format("Bad name (%s)", name.c_str()));
        return false;
    }
    common::Bytes data;
    if (ReadChunkAt(bank, offset, data) != ChunkStatus::Ok) {
        Report(sink, Format("Problem in reading  %s chunk ", name.c_str()));
        return false;
    }
    return WriteWhole(folder + name, data.data(), data.size(), sink);
}

} // namespace

// Goes line by line and copies whatever is not a map header, including a last line without a line
// feed.
std::string ListForFolder(const std::string& list, const std::string& folder) {
    std::string result;
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find('\n', start);
        end = end == std::string::npos ? list.size() : end + 1;
        const std::string line = list.substr(start, end - start);
        std::string text = line;
        // The text loses its line ending for parsing. Its length then marks where the ending
        // starts in the untouched line, so "\r\n" or "\n" goes back as it was.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        ListStatement statement;
        // A statement with a name or numbers, such as "piano $ins 3,0", places an instrument and
        // is no header, so it is kept.
        if (ParseListLine(text, statement) && !statement.named && statement.count == 0 &&
            (statement.keyword == kKeywordIns || statement.keyword == kKeywordPcm))
            result += (statement.keyword == kKeywordIns ? "$ins " : "$pcm ") + folder + line.substr(text.size());
        else
            result += line;
        start = end;
    }
    return result;
}

bool Unpack(const std::string& description, const std::string& folder, const MessageSink& sink) {
    FileSource bank;
    if (!bank.Open(description)) {
        Report(sink, Format("Can't open User Bank File %s", description.c_str()));
        return false;
    }
    UserBank content;
    if (!ReadUserBank(bank, content, sink))
        return false;
    // The list names the folder whole, wherever it is read from.
    std::error_code failed;
    // An error here is not reported at once. A folder that could not be made shows up as a failed
    // write of the first file.
    std::filesystem::create_directories(folder, failed);
    std::string target = std::filesystem::absolute(folder, failed).string();
    // UnpackChunk and the list both append to this path, so it needs a closing separator, of the
    // kind the path already uses.
    if (!target.empty() && target.back() != '\\' && target.back() != '/')
        target += target.find('\\') != std::string::npos ? '\\' : '/';
    for (const InstrumentIndexEntry& entry : content.instruments)
        if (!UnpackChunk(bank, entry.offset, target, ShortName(entry.name) + ".94i", sink))
            return false;
    for (const WaveIndexEntry& entry : content.waves)
        if (!UnpackChunk(bank, entry.offset, target, WaveFileName(entry.name), sink))
            return false;
    const std::string file = std::filesystem::path(description).filename().string();
    // Drops the last extension: "gs.94K" gives "gs.94l". Without a dot, rfind returns npos and the
    // whole name is kept.
    const std::string listName = file.substr(0, file.rfind('.')) + ".94l";
    const std::string list = ListForFolder(content.list, target);
    return WriteWhole(target + listName, reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), sink);
}

} // namespace bankc

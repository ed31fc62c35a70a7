/*
 * Turns a compiled bank into readable text or a pass-or-fail verdict. Both file entry points load
 * the whole file into memory first and then part ways: describing needs ReadCompiledBank to
 * succeed, while checking goes through CheckCompiledBank, which also refuses banks that can still
 * be described. The `text` argument carries the result on success and the error on failure, so the
 * return value must be looked at before the string is used.
 */
#include "BankInfo.h"

#include "format/ByteStream.h"
#include "format/Message.h"

namespace bankinfo {

using toolkit::Format;

std::string Describe(const toolkit::CompiledBank& bank, std::uint64_t fileSize, bool relocations) {
    // The casts make each argument match its %lu, since the size types need not be as wide as
    // unsigned long.
    std::string text = Format("size %lu bytes\nname \"%s\" flag 0x%02X\n", static_cast<unsigned long>(fileSize),
                              bank.name.c_str(), bank.flag);
    if (!bank.hasParameters) {
        text += "no parameters (IMAP, RLOC, PARA)\n";
    } else {
        text += Format("IMAP: %lu instrument assignments, %lu drum-set assignments\n",
                       static_cast<unsigned long>(bank.instruments.size()),
                       static_cast<unsigned long>(bank.drums.size()));
        for (const toolkit::Assignment& a : bank.instruments)
            text += Format("  program %3u variation %3u -> page %u word 0x%04X\n", a.program, a.variation, a.page,
                           a.address);
        for (const toolkit::Assignment& a : bank.drums)
            text += Format("  drum set program %3u -> page %u word 0x%04X\n", a.program, a.page, a.address);
        // One counter per printed kind. A relocation that is neither kRelocParameter nor
        // kRelocSample falls into the last counter, which is printed as kind 4.
        unsigned long counts[3] = {};
        for (const toolkit::Relocation& r : bank.relocations)
            ++counts[r.kind == toolkit::kRelocParameter ? 0 : r.kind == toolkit::kRelocSample ? 1 : 2];
        text += Format("RLOC: %lu relocations (kind 0: %lu, kind 3: %lu, kind 4: %lu)\n",
                       static_cast<unsigned long>(bank.relocations.size()), counts[0], counts[1], counts[2]);
        // Relocation offsets count bytes and are halved to show 16-bit words: offset 4 prints as
        // word 0x000002.
        if (relocations)
            for (const toolkit::Relocation& r : bank.relocations)
                text += Format("  PARA word 0x%06lX kind %u page 0x%02X\n", static_cast<unsigned long>(r.offset / 2),
                               r.kind, r.page);
        text += Format("PARA: %lu bytes at offset %lu, %lu pages\n", static_cast<unsigned long>(bank.paraSize),
                       static_cast<unsigned long>(bank.paraOffset), static_cast<unsigned long>(bank.ParameterPages()));
    }
    if (bank.hasSize)
        text += Format("SIZE: large-wave flag %lu\n", static_cast<unsigned long>(bank.largeWaveFlag));
    if (!bank.hasSamples)
        text += "no samples (SAMP)\n";
    else
        text += Format("SAMP: %lu bytes at offset %lu, %lu pages\n", static_cast<unsigned long>(bank.sampSize),
                       static_cast<unsigned long>(bank.sampOffset), static_cast<unsigned long>(bank.SamplePages()));
    return text;
}

namespace {

bool ReadFile(const std::string& path, common::Bytes& data, std::string& text) {
    toolkit::FileSource file;
    if (!file.Open(path) || !toolkit::ReadAll(file, data)) {
        text = "cannot read " + path;
        return false;
    }
    return true;
}

} // namespace

bool CheckFile(const std::string& path, std::string& text) {
    common::Bytes data;
    toolkit::CompiledBank bank;
    // The check runs only on data that was read, and whichever step fails has already left its
    // message in `text`.
    if (!ReadFile(path, data, text) || !toolkit::CheckCompiledBank(data.data(), data.size(), path, bank, text))
        return false;
    text = path + ": every rule of the compiled bank format holds\n";
    return true;
}

bool DescribeFile(const std::string& path, bool relocations, std::string& text) {
    common::Bytes data;
    if (!ReadFile(path, data, text))
        return false;
    toolkit::CompiledBank bank;
    if (!toolkit::ReadCompiledBank(data.data(), data.size(), path, bank, text))
        return false;
    // Replaces whatever `text` held; the size shown is the number of bytes read.
    text = path + "\n" + Describe(bank, data.size(), relocations);
    return true;
}

} // namespace bankinfo

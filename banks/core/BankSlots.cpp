/*
 * Formats slot, start-up and memory figures as display text, and classifies bank files by their
 * paths. The path functions share NameStart and ExtensionDot, so folder, stem and extension are
 * split at the same places. RouteBankFile searches the whole path, whereas RoadOf looks only at
 * the extension. Nothing here keeps state or touches the card.
 */
#include "BankSlots.h"

namespace tessaly {

namespace {

// Where the file name of `path` starts, after its folder or drive.
size_t NameStart(const std::string& path) {
    // The colon counts as a separator, so the name in "C:piano.94b" starts at index 2.
    const size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

// Where the extension's dot is in the file name, npos when there is none.
size_t ExtensionDot(const std::string& path) {
    // A dot before the file name belongs to a folder: "C:\a.b\piano" has no extension.
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}

} // namespace

SSlotRow FormatSlotRow(int slot, const SSlotRecord& record) {
    // A negative slot in the record marks it as free, so the number shown comes from the argument
    // instead.
    if (record.slot < 0)
        return {Format("- Free Slot (%d) -", slot), "--", "--- ---"};
    return {Format("%s (%d)", record.name.c_str(), record.slot), Format("%d", static_cast<int>(record.priority)),
            Format("%6.1f Kb", record.size * 0.001)};
}

std::array<int, 3> SlotColumnWidths(int width, const std::array<int, 3>& needed) {
    // For a width of 300 this gives 140, 70 and 80. If the priority header needs 90, that column
    // grows by 20 and the name column shrinks to 120.
    std::array<int, 3> widths = {width / 2 - 10, width / 4 - 5, width / 4 + 5};
    for (size_t column : {1u, 2u}) {
        if (widths[column] >= needed[column])
            continue;
        const int missing = needed[column] - widths[column];
        widths[column] = needed[column];
        widths[0] -= missing;
    }
    // The name column's own minimum wins last, so the three widths together may exceed the list's
    // width.
    if (widths[0] < needed[0])
        widths[0] = needed[0];
    return widths;
}

std::optional<std::string> StartupRowText(const std::string& name, const std::string& reservedText) {
    if (name == "None")
        return std::nullopt;
    if (name == "Reserved")
        return reservedText;
    const size_t start = NameStart(name);
    if (start == 0)
        return name;
    // The folder without its last separator, unless that would leave a bare drive.
    const bool drive = name[start - 1] == ':' || (start >= 2 && name[start - 2] == ':');
    // "C:\Banks\piano.94b" becomes "piano.94b (C:\Banks)", but "C:\piano.94b" keeps its separator
    // and becomes "piano.94b (C:\)".
    const size_t end = drive ? start : start - 1;
    return name.substr(start) + " (" + name.substr(0, end) + ")";
}

SMemoryFigures FormatMemory(uint32_t total, uint32_t freeBytes) {
    SMemoryFigures figures;
    // Subtracting as doubles gives a negative figure, not a wrapped unsigned one, when more is
    // free than the total.
    const double used = double(total) - double(freeBytes);
    figures.used = Format("%6.1f ", used * 0.001);
    figures.freeText = Format("%6.1f ", freeBytes * 0.001);
    figures.total = Format("%6.1f ", total * 0.001);
    // An empty card (total 0) shows 0 % rather than a division by zero.
    const double percent = total ? used / total * 100.0 : 0.0;
    figures.percent = Format("%3.0f", percent) + " %";
    // Only the bar is clamped; the percent text shows the value as computed. A total of 2000000
    // with 500000 free gives "1500.0 " used and a bar at 75.
    figures.position = percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent + 0.5);
    return figures;
}

SMemoryFigures UnknownMemory() {
    SMemoryFigures figures;
    figures.used = figures.freeText = figures.total = "-- ";
    figures.percent = "-- %";
    return figures;
}

SRoute RouteBankFile(const std::string& path) {
    const std::string lower = Lower(path);
    SRoute route;
    // The two flags are independent, so a path containing both kinds of substring is routed to
    // both pages.
    route.downloader = lower.find("94b") != std::string::npos;
    route.compiler = lower.find("94l") != std::string::npos || lower.find("94k") != std::string::npos;
    return route;
}

std::string FileExtension(const std::string& path) {
    const size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string FileStem(const std::string& path) {
    const size_t start = NameStart(path);
    const size_t dot = ExtensionDot(path);
    // Only the last dot ends the stem: "a.b.94b" gives "a.b".
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

ELoadRoad RoadOf(const std::string& path) {
    const std::string ext = Lower(FileExtension(path));
    if (ext == "94b")
        return ELoadRoad::CompiledBank;
    if (ext == "dls" || ext == "sf2")
        return ELoadRoad::Dls;
    if (ext == "rmi")
        return ELoadRoad::Rmi;
    return ELoadRoad::None;
}

std::string ExtractedBankName(const std::string& dlsFileName) {
    // Shorter names get the suffix appended, because the subtraction below would wrap round.
    // "drums.dls" becomes "drums.94b".
    if (dlsFileName.size() < 3)
        return dlsFileName + "94b";
    return dlsFileName.substr(0, dlsFileName.size() - 3) + "94b";
}

} // namespace tessaly

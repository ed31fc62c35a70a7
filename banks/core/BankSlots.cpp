#include "BankSlots.h"

namespace tessaly {

SSlotRow FormatSlotRow(int slot, const SSlotRecord& record) {
    if (record.slot < 0)
        return {Format("- Free Slot (%d) -", slot), "--", "--- ---"};
    return {Format("%s (%d)", record.name.c_str(), record.slot), Format("%d", static_cast<int>(record.priority)),
            Format("%6.1f Kb", record.size * 0.001)};
}

std::optional<std::string> StartupRowText(const std::string& name, const std::string& reservedText) {
    if (name == "None")
        return std::nullopt;
    if (name == "Reserved")
        return reservedText;
    if (name.size() > 35)
        return name.substr(0, 15) + "..." + name.substr(name.size() - 15);
    return name;
}

SMemoryFigures FormatMemory(uint32_t total, uint32_t freeBytes) {
    SMemoryFigures figures;
    const double used = double(total) - double(freeBytes);
    figures.used = Format("%6.1f ", used * 0.001);
    figures.freeText = Format("%6.1f ", freeBytes * 0.001);
    figures.total = Format("%6.1f ", total * 0.001);
    // An empty card (total 0) shows 0 % rather than a division by zero.
    const double percent = total ? used / total * 100.0 : 0.0;
    figures.percent = Format("%3.0f", percent) + " %";
    figures.position = percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent + 0.5);
    return figures;
}

SRoute RouteBankFile(const std::string& path) {
    const std::string lower = Lower(path);
    SRoute route;
    route.downloader = lower.find("94b") != std::string::npos;
    route.compiler = lower.find("94l") != std::string::npos || lower.find("94k") != std::string::npos;
    return route;
}

ELoadRoad RoadOf(const std::string& path) {
    const std::string lower = Lower(path);
    const size_t dot = lower.find_last_of('.');
    const size_t slash = lower.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ELoadRoad::None;
    const std::string ext = lower.substr(dot + 1);
    if (ext == "94b")
        return ELoadRoad::CompiledBank;
    if (ext == "dls" || ext == "sf2")
        return ELoadRoad::Dls;
    if (ext == "rmi")
        return ELoadRoad::Rmi;
    return ELoadRoad::None;
}

std::string ExtractedBankName(const std::string& dlsFileName) {
    if (dlsFileName.size() < 3)
        return dlsFileName + "94b";
    return dlsFileName.substr(0, dlsFileName.size() - 3) + "94b";
}

} // namespace tessaly

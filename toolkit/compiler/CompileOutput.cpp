/*
 * Sends an error to both sinks, adding the report's line feed only where it is missing.
 */
#include "compiler/CompileOutput.h"

namespace toolkit {

void CompileOutput::Error(const std::string& text) const {
    Report(messages, text);
    Report(report, !text.empty() && text.back() == '\n' ? text : text + "\n");
}

// The sink keeps this object's address, so the object must outlive it.
MessageSink CompileOutput::Errors() const {
    return [this](const std::string& text) { Error(text); };
}

} // namespace toolkit

// What a compile tells the outside world: messages for the user (the shared message box
// in the library), lines for the job's report "Report.txt", and progress texts whose
// receiver may ask to stop.
#pragma once

#include <functional>
#include <string>

#include "format/Message.h"

namespace toolkit {

// Returns true to stop the job.
using ProgressSink = std::function<bool(const std::string&)>;

struct CompileOutput {
    MessageSink messages;
    MessageSink report;
    ProgressSink progress;

    // Shows an error and writes it to the report, ending with a line feed there.
    void Error(const std::string& text) const;
    // Writes a line to the report only.
    void Note(const std::string& text) const { Report(report, text); }
    // Sends a progress text; false when the receiver asked to stop.
    bool Progress(const std::string& text) const { return !progress || !progress(text); }
    // A sink that turns every message into Error.
    MessageSink Errors() const;
};

} // namespace toolkit

// Messages for the user leave the core through a sink the caller supplies; the
// Windows library routes them to the shared message box.
#pragma once

#include <functional>
#include <string>

namespace toolkit {

using MessageSink = std::function<void(const std::string&)>;

// printf-style formatting into a string.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Passes the text to the sink when there is one.
inline void Report(const MessageSink& sink, const std::string& text) {
    if (sink)
        sink(text);
}

} // namespace toolkit

/*
 * Turns the readable preset source into preset records by way of one table of keys, which also
 * supplies the help text. ParseFactoryPresets works line by line: a header line appends a new
 * preset, and a key line is looked up in the table, checked as a whole by Values and only then
 * written to the newest preset. The first error ends the parse and leaves the presets read so far
 * in the vector.
 */
#include "core/FactoryPresets.h"

#include <cstdlib>
#include <sstream>

namespace ravelo {

namespace {

// The bus types by their names in the console's lists, in the order of their numbers.
const std::vector<std::string> kReverbTypes = {"Room1", "Room2", "Room3", "Hall1",
                                               "Hall2", "Plate", "Delay", "Pan Delay"};
const std::vector<std::string> kChorusTypes = {"Chorus1", "Chorus2", "Chorus3", "Chorus4",
                                               "FeedB. Chorus", "Flanger", "Short Delay", "FeedB. Delay"};

// A key: each value of its list goes to the fields of one slot; a key with words takes
// one of them (or its number) as its only value.
struct Key {
    std::string name;
    // The outer list has one entry for each value in the source line, the inner list the fields
    // that share that value: eq.gain has four slots of two fields, left and right.
    std::vector<std::vector<PresetField>> slots;
    std::vector<std::string> words;
};

std::vector<Key> BuildKeys() {
    std::vector<Key> keys = {
        {"four-outputs", {{field::kFourOutputs}}, {}},
        {"boost", {{field::kBoost}}, {}},
        {"on-inputs", {{field::kOnInputs}}, {}},
        {"on-midi", {{field::kOnMidi}}, {}},
        {"surround.volume", {{field::kSurroundVolume}}, {}},
        {"surround.delay", {{field::kSurroundDelay}}, {}},
        {"eq.mode", {{field::kEqMode}}, {"left", "right", "locked"}},
        {"reverb.type", {{field::kReverbType}}, kReverbTypes},
        {"reverb.level", {{field::kReverbLevel}}, {}},
        {"reverb.time", {{field::kReverbTime}}, {}},
        {"reverb.feedback", {{field::kReverbFeedback}}, {}},
        {"chorus.type", {{field::kChorusType}}, kChorusTypes},
        {"chorus.rate", {{field::kChorusRate}}, {}},
        {"chorus.delay", {{field::kChorusDelay}}, {}},
        {"chorus.feedback", {{field::kChorusFeedback}}, {}},
        {"chorus.level", {{field::kChorusLevel}}, {}},
        {"chorus.depth", {{field::kChorusDepth}}, {}},
        {"echo.feedback", {{field::kEchoFeedback}}, {}},
        {"echo.time", {{field::kEchoTime}}, {}},
        {"echo.level", {{field::kEchoLevel}}, {}},
    };
    Key gain{"eq.gain", {}, {}}, left{"eq.left.gain", {}, {}}, right{"eq.right.gain", {}, {}},
        frequency{"eq.frequency", {}, {}};
    // Each band adds one slot to each of the four keys, so a line must give all kBands values in
    // band order.
    for (int b = 0; b < kBands; ++b) {
        gain.slots.push_back({field::EqLeftGain(b), field::EqRightGain(b)});
        left.slots.push_back({field::EqLeftGain(b)});
        right.slots.push_back({field::EqRightGain(b)});
        frequency.slots.push_back({field::EqLeftFrequency(b), field::EqRightFrequency(b)});
    }
    keys.insert(keys.end(), {gain, left, right, frequency});
    for (int s = 0; s < kSources; ++s) {
        // Sources 0 and 1 go by name only, the others by number from source2 to source9, so
        // "source1.volume" is an unknown key.
        const std::string source = s == 0 ? "inputs" : s == 1 ? "midi" : "source" + std::to_string(s);
        keys.push_back({source + ".reverb-send", {{field::ReverbSend(s)}}, {}});
        keys.push_back({source + ".chorus-send", {{field::ChorusSend(s)}}, {}});
        keys.push_back({source + ".pitch", {{field::Pitch(s)}}, {}});
        keys.push_back({source + ".volume", {{field::Volume(s)}}, {}});
        keys.push_back({source + ".pan", {{field::Pan(s)}}, {}});
    }
    return keys;
}

const std::vector<Key>& Keys() {
    // The table is built at the first call and never changes afterwards, so the Key pointer that
    // ParseFactoryPresets takes into it stays valid.
    static const std::vector<Key> keys = BuildKeys();
    return keys;
}

// Carriage returns count as blanks here, so a source with CR LF line ends reads like one with LF
// alone. Text made only of blanks gives an empty string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool Number(const std::string& token, int& value) {
    // One to three digits and nothing else: a sign or "0064" is refused, and with 999 as the
    // largest possible number atoi cannot overflow.
    if (token.empty() || token.size() > 3)
        return false;
    for (char c : token)
        if (c < '0' || c > '9')
            return false;
    value = std::atoi(token.c_str());
    return true;
}

// Fills `values` from the value text of `key`; an error text when it does not fit.
std::string Values(const Key& key, const std::string& text, std::vector<int>& values) {
    // The whole text is compared before it is split, because words such as "Pan Delay" contain a
    // blank. Text that matches no word is read as a number below, so "reverb.type = 4" means the
    // same as "reverb.type = Hall2".
    if (!key.words.empty()) {
        for (size_t i = 0; i < key.words.size(); ++i)
            if (text == key.words[i]) {
                // The index in the list is the stored value, and this path skips the range check
                // below. A word list must therefore keep its order and have no more entries than
                // the field has values, here 8 for 0 to 7.
                values.push_back(static_cast<int>(i));
                return std::string();
            }
    }
    std::istringstream tokens(text);
    std::string token;
    while (tokens >> token) {
        int value = 0;
        if (!Number(token, value))
            return "\"" + token + "\" is not a value of " + key.name;
        values.push_back(value);
    }
    // An empty value text yields no tokens and fails here too, since each key has at least one
    // slot.
    if (values.size() != key.slots.size())
        return key.name + " takes " + std::to_string(key.slots.size()) + " value(s)";
    // Set would silently clamp a value that is too large. Checking first makes it an error
    // instead: "reverb.level = 128" is refused, not stored as 127.
    for (size_t i = 0; i < values.size(); ++i)
        for (const PresetField& f : key.slots[i])
            if (values[i] > f.max)
                return key.name + " " + std::to_string(values[i]) + " is above " + std::to_string(f.max);
    return std::string();
}

} // namespace

bool ParseFactoryPresets(const std::string& text, std::vector<EffectsPreset>& presets, std::string& error) {
    presets.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        // A '#' starts a comment anywhere in the line, even inside a preset name. Without one,
        // find gives npos and substr keeps the full line.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // A missing ']' is turned into an empty name, so the next test reports both cases with
            // one message.
            const std::string name = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : std::string();
            // The length is checked here because SetName would cut a longer name without any
            // error.
            if (name.empty() || name.size() > kPresetNameMax) {
                error = where + "a preset name of 1 to 15 characters in [ ] expected";
                return false;
            }
            if (presets.empty() && name != "Default") {
                error = where + "the first preset must be [Default]";
                return false;
            }
            // The conditional makes a copy of the first preset before push_back runs, so the
            // vector may reallocate safely. Default's own block has ended by the time a second
            // header is read, so the copy holds all its values.
            presets.push_back(presets.empty() ? EffectsPreset() : presets.front());
            presets.back().SetName(name);
            continue;
        }
        const size_t equals = line.find('=');
        if (presets.empty() || equals == std::string::npos) {
            error = where + (presets.empty() ? "[Default] expected first" : "key = value expected");
            return false;
        }
        const std::string name = Trim(line.substr(0, equals));
        const Key* key = nullptr;
        for (const Key& k : Keys())
            if (k.name == name)
                key = &k;
        if (!key) {
            error = where + "unknown key \"" + name + "\"";
            return false;
        }
        std::vector<int> values;
        // Values must succeed before the first Set below, so a line with one bad value in its list
        // changes no field of the preset.
        const std::string problem = Values(*key, Trim(line.substr(equals + 1)), values);
        if (!problem.empty()) {
            error = where + problem;
            return false;
        }
        for (size_t i = 0; i < values.size(); ++i)
            for (const PresetField& f : key->slots[i])
                presets.back().Set(f, values[i]);
    }
    // Reached only when the source has nothing but blank lines and comments; any other first line
    // has either added a preset or already failed.
    if (presets.empty()) {
        error = "no preset: [Default] expected";
        return false;
    }
    return true;
}

std::string FactoryPresetKeys() {
    std::string out;
    for (const Key& key : Keys()) {
        out += key.name + " = ";
        if (!key.words.empty()) {
            for (size_t i = 0; i < key.words.size(); ++i)
                out += (i ? " | " : "") + key.words[i];
        } else {
            out += key.slots.size() > 1 ? std::to_string(key.slots.size()) + " values " : "";
            // The first field's limit can speak for the whole key because the fields of one key
            // share the same max. The line for eq.gain reads "eq.gain = 4 values 0 to 127".
            out += "0 to " + std::to_string(key.slots[0][0].max);
        }
        out += "\n";
    }
    return out;
}

} // namespace ravelo

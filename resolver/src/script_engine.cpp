/*
 * Runs a rule script: each line of the script table is split into a command name and up to
 * kArgCount arguments, dispatched by name, and its text result is stored in the results table at
 * the same index. Arguments can pull in earlier results as <%keyN%>, where N is the index of the
 * line that produced them. RunScript holds the busy flag, walks the lines up to the first empty
 * one and stops at the first line the parser rejects. ScriptAnswer then reads the result of the
 * last non-empty line.
 */
#include "script_engine.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "command_table.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

// Reads the line number of one key reference such as "<%key3%>"; -1 when
// there is none in 0..79.
int KeyNumber(const std::string& reference) {
    if (reference.size() < 4)
        return -1;
    // Cuts two characters from each end and every case of "key", so "<%KEY12%>" becomes "12".
    // strtol stops at the first non-digit, so text after the digits is ignored.
    const std::string inner = ReplaceNoCase(reference.substr(2, reference.size() - 4), "key", "");
    const char* begin = inner.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < 0 || number >= kScriptLines)
        return -1;
    return static_cast<int>(number);
}

// Replaces the key references of one argument by the results they name.
bool SubstituteKeys(const std::string& piece, std::string* argument) {
    const size_t open = piece.find(kKeyOpener);
    const size_t close = piece.rfind(kKeyCloser);
    std::string part;
    // Keeps only the span from the first opener through the end of the last closer, and drops text
    // outside it. With no opener the test fails and the part stays empty.
    if (close != std::string::npos && close + kKeyCloser.size() > open) {
        part = piece.substr(open, close + kKeyCloser.size() - open);
    }
    const ScriptTable& table = State().script;
    // References are joined by '!': with results "a" and "b", "<%key0%>!<%key2%>" becomes "a!b"
    // and then "a,b", one argument holding both values.
    for (const std::string& reference : SplitItems(part, "!")) {
        const int number = KeyNumber(reference);
        if (number < 0) {
            Fail("SpliteFn kkey error ! ", kErrScript, kLogError);
            return false;
        }
        if (const size_t at = part.find(reference); at != std::string::npos) {
            part.replace(at, reference.size(), table.results[number]);
        }
    }
    *argument =
        part.find('!') == std::string::npos ? std::move(part) : ReplaceNoCase(part, "!", ",");
    return true;
}

// Raises the busy flag for as long as the script's lines run, whichever way
// the run ends.
class BusyWhileRunning {
public:
    BusyWhileRunning() { State().busy = true; }
    ~BusyWhileRunning() { State().busy = false; }
    // Not copyable, so the flag is lowered exactly once, when the single guard leaves scope.
    BusyWhileRunning(const BusyWhileRunning&) = delete;
    BusyWhileRunning& operator=(const BusyWhileRunning&) = delete;
};

}  // namespace

bool SpliteFn(const std::string& line, std::string* name, ArgList* args) {
    const size_t paren = line.find('(');
    if (paren == std::string::npos)
        throw std::runtime_error("line without '('");
    *name = line.substr(0, paren);
    // The last character is dropped unchecked: "Format(URL,)" gives the name "Format" and the
    // argument text "URL,".
    std::string argText = line.substr(paren + 1);
    if (!argText.empty())
        argText.pop_back();  // the closing character, unread

    const ResolverState& s = State();
    size_t filled = 0;
    // ',' separates arguments, so a literal comma is written as '!' and restored below: "iid =
    // %$$%!" reaches the command as "iid = %$$%,". Slots past the last piece keep what the
    // caller's array held.
    for (const std::string& piece : SplitItems(argText, ",")) {
        if (filled == kArgCount) {
            Fail("SpliteFn parm count error ! ", kErrScript, kLogError);
            return false;
        }
        std::string& argument = (*args)[filled++];
        // A piece holding both key markers is handled wholly by SubstituteKeys. The keywords below
        // are not looked for in it.
        if (Contains(piece, kKeyOpener) && Contains(piece, kKeyCloser)) {
            if (!SubstituteKeys(piece, &argument))
                return false;
            continue;
        }
        const std::string_view word = FirstWord(piece);
        // URL is read from the shared state at parse time, so any rewrite of the address must
        // happen before this line is split.
        if (word == "DS") {
            argument = kListSeparator;
        } else if (word == "URL") {
            argument = s.inputAddress;
        } else if (word == "\"\"") {
            argument.clear();
        } else {
            argument = ReplaceNoCase(piece, "!", ",");
        }
    }
    return true;
}

std::string RunFuction(const std::string& name, ArgList& args) {
    try {
        // An unknown name is not an error: the line's result is empty and the script goes on.
        const Command* command = FindCommand(name);
        return command == nullptr ? std::string() : command->run(args);
    } catch (const std::exception& e) {
        Fail(std::string("RunFuction ERROR: ") + e.what(), kErrScript, kLogError);
    } catch (...) {
        Fail("RunFuction ERROR: unknown failure", kErrScript, kLogError);
    }
    return {};
}

bool RunScript() {
    ResolverState& s = State();
    const BusyWhileRunning busy;
    try {
        for (int i = 0; i < kScriptLines; ++i) {
            const std::string& line = s.script.lines[i];
            if (line.empty())
                break;
            // The flag is checked after this trace, so a throw from the callback during this trace
            // stops the run before the line executes.
            Log(kLogTrace, line);
            // The call answers an error anyway: run no further line for it.
            if (s.callbackThrew)
                return false;
            std::string name;
            ArgList args;
            if (!SpliteFn(line, &name, &args))
                return false;
            // The index i here is the N that later <%keyN%> references read.
            s.script.results[i] = RunFuction(name, args);
        }
    } catch (const std::exception& e) {
        Fail(std::string("SpliteFn error : ") + e.what(), kErrScript, kLogError);
        return false;
    }
    return true;
}

std::string ScriptAnswer() {
    const ScriptTable& table = State().script;
    int last = -1;
    // Stops at the first empty line, the same end RunScript uses.
    for (int i = 0; i < kScriptLines && !table.lines[i].empty(); ++i)
        last = i;
    return last < 0 ? std::string() : table.results[last];
}

}  // namespace linkprobe

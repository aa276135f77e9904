// Skylift.exe: the Linux entry hands the arguments, joined back into the one
// command line that the updater reads, to WinMain.
#include <string>

#include "command_line_split.h"
#include "win_main.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += QuoteArgument(argv[i]);
    }
    return WinMain(CTextString(line));
}
